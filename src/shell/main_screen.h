// The fixed frame of the main menu screen, its status line and the date.
#pragma once

#include <cstdint>

#include "ui/text.h"

void drawMainScreen();
void drawStatusLine(int16_t item);

struct DateTexts {
    FixedString<40> dateLine;
    FixedString<40> weekday;
};
DateTexts formatDate(uint16_t year, uint8_t month, uint8_t day, uint8_t dayOfWeek);

// Fills the rectangle with colour 0; the drawing colour and fill stay as they were.
void blankArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

extern const TextView menuLabelLine;
extern const TextView monthNames[12];
extern const TextView weekdayNames[7];
