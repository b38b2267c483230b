/*
 * Starts graphics on a chosen adapter and reads the picture back in layout coordinates, 640 by
 * 348, so that tests can compare it. Reading goes through layoutPixel, which hides the monochrome
 * screen's offset of 40 columns. Measuring the gap between two lines draws each one alone and
 * clears the view, so earlier drawing is lost.
 */
#include "support/graph_fixture.h"

#include <algorithm>

#include "ui/font.h"

void startTestGraphics(bool hercules) {
    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    clearView();
}

uint8_t layoutPixel(int page, int x, int y) { return graph::pagePixel(page, x + (monochrome ? 40 : 0), y); }

std::vector<uint8_t> layoutPixels(int page) {
    std::vector<uint8_t> v;
    v.reserve(640 * 348);
    for (int y = 0; y < 348; ++y)
        for (int x = 0; x < 640; ++x) v.push_back(layoutPixel(page, x, y));
    return v;
}

int countColour(int page, int x1, int y1, int x2, int y2, uint8_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += layoutPixel(page, x, y) == colour;
    return n;
}

namespace {

// The lowest (or highest) lit row of each layout column for one text drawn alone; -1 where none.
std::vector<int> textEdge(int16_t x, int16_t y, TextView text, bool lowest) {
    clearView();
    setDrawColour(15);
    drawText(x, y, text);
    std::vector<int> edge(640, -1);
    for (int col = 0; col < 640; ++col)
        for (int row = 0; row < 348; ++row)
            if (layoutPixel(0, col, row) != 0 && (lowest || edge[col] < 0)) edge[col] = row;
    clearView();
    return edge;
}

}  // namespace

int rowsBetweenLines(int16_t upperX, int16_t upperY, TextView upper, int16_t lowerX, int16_t lowerY, TextView lower) {
    std::vector<int> bottom = textEdge(upperX, upperY, upper, true);
    std::vector<int> top = textEdge(lowerX, lowerY, lower, false);
    // Stays 1000 when no columns of the two lines meet.
    int closest = 1000;
    for (int col = 0; col < 640; ++col) {
        if (top[col] < 0) continue;
        // Neighbouring columns count too, so marks that touch at a corner are found. A bottom at
        // row 100 and a top at 103 leave 2 rows; an overlap gives a negative number.
        for (int near = std::max(0, col - 1); near <= std::min(639, col + 1); ++near)
            if (bottom[near] >= 0) closest = std::min(closest, top[col] - bottom[near] - 1);
    }
    return closest;
}
