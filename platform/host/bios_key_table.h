// Key presses as the BIOS keyboard service (interrupt 16h, function 00h)
// reports them on a US keyboard: character code and scan code.  Keys are
// named by their place on the keyboard as USB numbers them (the HID
// keyboard usage page, which SDL's scancodes and the browser's
// KeyboardEvent.code both follow), so that every host shares one table.
#pragma once

#include "host.h"

#include <cstdint>
#include <optional>

namespace host {

namespace usage {
inline constexpr int32_t A = 4, Z = 29, N1 = 30, N0 = 39;
inline constexpr int32_t Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44, Minus = 45, Equals = 46;
inline constexpr int32_t LeftBracket = 47, RightBracket = 48, Backslash = 49, NonUsHash = 50, Semicolon = 51;
inline constexpr int32_t Apostrophe = 52, Grave = 53, Comma = 54, Period = 55, Slash = 56;
inline constexpr int32_t F1 = 58, F10 = 67;
inline constexpr int32_t Insert = 73, Home = 74, PageUp = 75, Delete = 76, End = 77, PageDown = 78;
inline constexpr int32_t Right = 79, Left = 80, Down = 81, Up = 82;
inline constexpr int32_t KpDivide = 84, KpMultiply = 85, KpMinus = 86, KpPlus = 87, KpEnter = 88;
inline constexpr int32_t Kp1 = 89, Kp2 = 90, Kp3 = 91, Kp4 = 92, Kp5 = 93, Kp6 = 94, Kp7 = 95, Kp8 = 96, Kp9 = 97;
inline constexpr int32_t Kp0 = 98, KpPeriod = 99, NonUsBackslash = 100;
}  // namespace usage

struct KeyModifiers {
    bool shift = false, ctrl = false, alt = false, capsLock = false, numLock = false;
};

// sym is the key's symbol: the character it types without Shift in the
// layout in use (so letters follow the layout), or anything outside 32..126
// for a key without one; place is the key's usage number (the scan code
// follows the place).  Keys the BIOS passes over (modifiers alone, F11,
// Ctrl with most keys) give nothing.
std::optional<KeyStroke> biosKeyOf(int32_t sym, int32_t place, KeyModifiers mods);

// The scan code of the US key that types the printable character c (with
// Shift where it needs it), 0 for any other.
uint8_t usScanCode(char c);

}  // namespace host
