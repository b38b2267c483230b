#include "support/graph_fixture.h"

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
