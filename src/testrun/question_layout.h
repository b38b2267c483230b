// Where the question screen puts a question's lines.  The teacher's tool
// lays out imported questions and checks test files by these same places.
#pragma once

#include <cstdint>

// Line 1, the text lines among lines 2..9 and the answer prompt start here;
// option lines start further in.
inline constexpr int16_t QuestionTextX = 18;
inline constexpr int16_t OptionTextX = 42;
// The last column inside the frame: the key-help bar reaches it, and a line
// that runs past it leaves the screen.
inline constexpr int16_t ScreenRightX = 635;

// A cell of the font: drawText moves the pen this far for every code that is
// not a mark.
inline constexpr int16_t FontCellWidth = 8;

// The cells that fit on a line drawn from x up to the right edge.
constexpr int cellsFromX(int x) { return (ScreenRightX - x + 1) / FontCellWidth; }

// The y at which text line k (1..9) is drawn.
constexpr int16_t questionLineY(int k) { return static_cast<int16_t>(28 * k + 17); }
