// The one text-input field: letters and digits typed at a fixed place,
// Backspace to take the last one back, Enter to finish.
#pragma once

#include <cstdint>

#include "ui/text.h"

inline constexpr std::size_t MaxLineLength = 160;

// Reads a line at (startX, y) in the current colour; a character stays only
// while the pen after it is not right of rightBound.  Empties `text` first.
void editLine(int16_t startX, int16_t y, int16_t rightBound, FixedString<MaxLineLength>& text);
