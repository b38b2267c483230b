// Helpers for the graphics library tests: start a mode, read pages as text pictures.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "graph.h"

namespace graph {
// Parameters print by name, so that test names stay the same from build to build.
inline void PrintTo(Adapter adapter, std::ostream* os) { *os << (adapter == Adapter::Hercules ? "Hercules" : "Vga"); }
}  // namespace graph

namespace graph_testing {

inline int16_t s16(int v) { return static_cast<int16_t>(v); }

inline void start(graph::Adapter adapter) {
    graph::setInstalledAdapter(adapter);
    int16_t driver = adapter == graph::Adapter::Hercules ? graph::HercMono : graph::VGA;
    int16_t mode = adapter == graph::Adapter::Hercules ? graph::HercMonoHi : graph::VGAMed;
    graph::InitGraph(driver, mode, "");
}

// A screen rectangle of a page, one character a pixel: '.' for 0, else the hex digit.
inline std::vector<std::string> picture(int page, int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            const int c = graph::pagePixel(page, x, y);
            row += c == 0 ? '.' : "0123456789ABCDEF"[c];
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<uint8_t> wholePage(int page) {
    const auto v = graph::visibleScreen();
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(v.width * v.height));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) out.push_back(graph::pagePixel(page, x, y));
    return out;
}

inline void fillScreen(uint16_t colour) {
    graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
    graph::SetFillStyle(graph::SolidFill, colour);
    graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
}

inline const char* adapterName(const testing::TestParamInfo<graph::Adapter>& info) {
    return info.param == graph::Adapter::Hercules ? "Hercules" : "Vga";
}

class ColourGraph : public testing::Test {
protected:
    void SetUp() override { start(graph::Adapter::Vga); }
    void TearDown() override { graph::setInstalledAdapter(graph::Adapter::Vga); }
};

class MonoGraph : public testing::Test {
protected:
    void SetUp() override { start(graph::Adapter::Hercules); }
    void TearDown() override { graph::setInstalledAdapter(graph::Adapter::Vga); }
};

class EachAdapter : public testing::TestWithParam<graph::Adapter> {
protected:
    void SetUp() override { start(GetParam()); }
    void TearDown() override { graph::setInstalledAdapter(graph::Adapter::Vga); }
    bool mono() const { return GetParam() == graph::Adapter::Hercules; }
    // What a colour number drawn becomes in the pixel memory.
    uint8_t stored(uint8_t c) const { return mono() && c != 0 ? 15 : c; }
};

}  // namespace graph_testing
