// The page as pixels and the 4:3 picture's geometry.
#include "window/picture.h"

#include <gtest/gtest.h>

#include <vector>

using host::window::Box;
using host::window::convertPage;
using host::window::fitPicture;
using host::window::prescale;

namespace {

graph::ScreenView viewOf(const std::vector<uint8_t>& pixels, int width, bool monochrome, uint8_t background) {
    return {true, monochrome, width, static_cast<int>(pixels.size()) / width, pixels.data(), background, 1};
}

uint32_t rgb(uint8_t colour) { return host::window::pixelOf(graph::paletteColour(colour)); }

}  // namespace

TEST(WindowPicture, ColourNumbersBecomeTheColoursShown) {
    const std::vector<uint8_t> page = {0, 1, 14, 15, 7, 0};
    struct {
        const char* what;
        bool monochrome;
        uint8_t background;
        uint32_t expected[6];
    } cases[] = {
        {"colour 0 shows the background", false, 1, {rgb(1), rgb(1), rgb(14), rgb(15), rgb(7), rgb(1)}},
        {"another background", false, 4, {rgb(4), rgb(1), rgb(14), rgb(15), rgb(7), rgb(4)}},
        {"monochrome: 0 black, the rest white", true, 1, {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> out(6);
        convertPage(viewOf(page, 3, c.monochrome, c.background), out.data(), 3);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], c.expected[i]) << "pixel " << i;
    }
}

TEST(WindowPicture, EnlargesByWholeNumbersWithinThePitch) {
    const std::vector<uint8_t> page = {2, 4, 9, 0};  // 2 x 2
    const int sx = 3, sy = 2, pitch = 8;             // two spare pixels a row
    const uint32_t spare = 0xDEADBEEF;
    std::vector<uint32_t> out(static_cast<std::size_t>(pitch * 2 * sy), spare);
    convertPage(viewOf(page, 2, false, 1), out.data(), pitch, sx, sy);
    for (int y = 0; y < 2 * sy; ++y)
        for (int x = 0; x < pitch; ++x) {
            uint32_t want = spare;
            if (x < 2 * sx) {
                uint8_t n = page[static_cast<std::size_t>(y / sy * 2 + x / sx)];
                want = rgb(n == 0 ? 1 : n);
            }
            ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + x)], want) << x << "," << y;
        }
}

TEST(WindowPicture, FourByThreeCentredAndSharp) {
    struct Page {
        int w, h;
    };
    const Page pages[] = {{640, 350}, {720, 348}};
    const int windows[][2] = {{640, 480},  {800, 600}, {1920, 1080}, {1000, 1000},
                              {1366, 768}, {321, 700}, {3840, 2160}};
    for (auto [ww, wh] : windows) {
        SCOPED_TRACE(std::to_string(ww) + "x" + std::to_string(wh));
        Box b = fitPicture(ww, wh);
        // As large as fits, 4:3 to the pixel, centred.
        EXPECT_TRUE(b.w == ww || b.h == wh);
        EXPECT_LE(std::abs(b.w * 3 - b.h * 4), 4);
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(std::abs(b.x - (ww - b.x - b.w)), 1);
        EXPECT_LE(std::abs(b.y - (wh - b.y - b.h)), 1);
        for (Page p : pages) {
            // The smallest whole numbers that reach the picture: the smooth step then
            // only shrinks, by less than one page pixel, so every row stays as sharp.
            auto s = prescale(p.w, p.h, b, 16384);
            EXPECT_GE(p.w * s.x, b.w);
            EXPECT_GE(p.h * s.y, b.h);
            EXPECT_TRUE(s.x == 1 || p.w * (s.x - 1) < b.w);
            EXPECT_TRUE(s.y == 1 || p.h * (s.y - 1) < b.h);
        }
    }
    // The renderer's largest texture bounds the enlargement.
    auto capped = prescale(640, 350, fitPicture(3840, 2160), 2048);
    EXPECT_LE(640 * capped.x, 2048);
    EXPECT_LE(350 * capped.y, 2048);
}
