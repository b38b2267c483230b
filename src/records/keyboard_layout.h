// The keyboard layouts of the learner's name box.  A key gives its
// character by its place on the keyboard (the BIOS scan code) and Shift, as
// on a Thai PC: the Thai Kedmanee layout, or the English one.
#pragma once

#include <cstdint>

enum class KeyboardLayout : uint8_t { English, Thai };

// The grave-accent key, left of 1: it switches between the two layouts.
inline constexpr uint8_t ScanGrave = 0x29;

// The key's place (scan) and the character the BIOS gave for it on a US
// keyboard (ch, which tells whether Shift was down) turned into the font's
// code that the key gives in the layout; 0 when it gives none there.
uint8_t layoutCode(KeyboardLayout layout, uint8_t scan, uint8_t ch);
