// The drawn elements the screens are built from.  Each leaves a stated
// drawing colour and fill behind, which the screens rely on.
#pragma once

#include <cstdint>

#include "ui/text.h"

void drawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawDoubleFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawFilledBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawBlankedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawRaisedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t face, uint8_t light, uint8_t dark);
void drawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t face);
void drawKeyButton(int16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView label);
void drawTitleBar(int16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView text);
void clearScreenFramed();
void drawHeaderBar(TextView title, TextView fileName, int16_t count);

// A key label in a message box: the key button on the monochrome adapter;
// on a colour adapter a raised panel (top edge one pixel lower, bottom edge
// five lower than the button's), the outline rectangle in `outline` over the
// button's corners when `outline` is not negative, and the label in black at
// (labelX, labelY).
void drawBoxKey(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView label, int16_t labelX, int16_t labelY,
                int outline);

// The short notice at the top left that a screen shows for two seconds
// before it starts: a framed panel from (10, 5) to (right, 80), a title at
// (30, 25) and, at (30, 50), a lead text, a number and a closing text, in
// black (white inside the monochrome panel).
void drawCountNotice(int16_t right, TextView title, TextView lead, int16_t count, TextView closing);

// The header bar's labels.
extern const TextView pageLabel;   // 5 codes, the last a blank
extern const TextView fileLabel;   // 13 codes, the last a blank
extern const TextView countLabel;  // 4 codes, the last a blank
