// Large seven-segment digits and the running clock of the main menu.
#pragma once

#include <cstdint>

// One character in the 12 x 17 cell whose top-left corner is (x, y), in the
// current colour: the digits and ":"; any other character leaves the cell as it is.
void drawSegmentChar(char c, int16_t x, int16_t y);

// The characters of text in cells 16 pixels apart from (x, y) on.
void drawSegmentText(const char* text, int16_t x, int16_t y);

// Shows the time of day as HH:MM:SS in black from (x, y) on (the area
// x..x+123, y..y+16), redrawing only the digits that change, until a key is
// waiting; the key stays waiting.  The current colour on entry is taken as
// the background under the clock: the area is cleared to it first, digits
// are erased by drawing them in it, and it is the current colour again on
// return, with the fill style solid in that colour.
void runClock(int16_t x, int16_t y);
