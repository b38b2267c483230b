// Graphics started on one adapter, for tests that draw in-process.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "graph.h"
#include "ui/display.h"
#include "ui/text.h"

// Starts graphics on the colour or the monochrome adapter, with the layout viewport.
void startTestGraphics(bool hercules);

// The active page as colour numbers in layout coordinates (x 0..639, y 0..347).
std::vector<uint8_t> layoutPixels(int page);

// Count of pixels of the given colour in a layout rectangle of a page.
int countColour(int page, int x1, int y1, int x2, int y2, uint8_t colour);

// Colour number at a layout point of a page.
uint8_t layoutPixel(int page, int x, int y);

// Blank pixel rows between a line of text and the line drawn under it, where
// they come closest: each column of the lower line against the lowest pixel of
// the upper line in that column and the two beside it.  0 when a mark of one
// touches the other, negative when they overlap, 1000 when no column is shared.
// Draws on page 0, which it leaves cleared.
int rowsBetweenLines(int16_t upperX, int16_t upperY, TextView upper, int16_t lowerX, int16_t lowerY, TextView lower);

class ColourScreen : public ::testing::Test {
protected:
    void SetUp() override { startTestGraphics(false); }
};

class MonoScreen : public ::testing::Test {
protected:
    void SetUp() override { startTestGraphics(true); }
};
