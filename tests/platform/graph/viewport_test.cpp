/*
 * Draws through viewports and checks which pixels reach the page, and which bytes images read
 * back. The clipping cases are closures in viewport coordinates: each runs unclipped on page 1 and
 * clipped on page 0, and page 1 then serves as the reference. The single tests compare with pixels
 * and bytes worked out by hand, except the last, which sets two pages against each other. Page,
 * viewport, colour and fill style are state of the library that outlasts a call, so each test sets
 * what it depends on before it draws.
 */
#include <functional>

#include "platform/graph/graph_testing.h"

using namespace graph_testing;
using Picture = std::vector<std::string>;

namespace {

// Both corners are inside, so in viewport coordinates the last column is 99 and the last row 79;
// -1, 100 and 80 are the first ones outside.
constexpr int VX1 = 100, VY1 = 50, VX2 = 199, VY2 = 129;  // a viewport of 100 x 80

// A colour image in the library's layout, built from a colour for each pixel.
std::vector<uint8_t> colourImage(int w, int h, const std::function<uint8_t(int, int)>& colour) {
    // Each plane's row is rounded up to whole bytes: 30 pixels take 4, so the 30 x 20 pattern
    // needs 6 + 20 * 4 * 4 = 326 bytes.
    const auto bpr = static_cast<std::size_t>((w + 7) / 8);
    std::vector<uint8_t> b(6 + static_cast<std::size_t>(h) * 4 * bpr, 0);
    b[0] = static_cast<uint8_t>(w - 1);
    b[1] = static_cast<uint8_t>((w - 1) >> 8);
    b[2] = static_cast<uint8_t>(h - 1);
    b[3] = static_cast<uint8_t>((h - 1) >> 8);
    // The colour function is called once for each plane, so it must give the same answer each
    // time. Pixel 10 of a row sets 0x20 in byte 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (std::size_t p = 0; p < 4; ++p)
                if ((colour(x, y) >> p) & 1)
                    b[4 + (static_cast<std::size_t>(y) * 4 + p) * bpr + static_cast<std::size_t>(x / 8)] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
    return b;
}

// Built on the first call and kept until the program ends, so the cases can pass its data without
// owning it. The colours run from 1 to 15 and never 0, so a plain copy marks each pixel it
// reaches.
const std::vector<uint8_t>& patternImage() {
    static const auto image =
        colourImage(30, 20, [](int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 15 + 1); });
    return image;
}

// The name becomes part of the test's name, so it must be unique and keep to letters and digits.
struct ClipCase {
    const char* name;
    std::function<void()> draw;  // in viewport coordinates
};
// Found by GoogleTest through the argument's type; a failure then shows the case's name instead of
// raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// ColourGraph is a fixture already, so the parameter is added through WithParamInterface.
class Clipping : public ColourGraph, public testing::WithParamInterface<ClipCase> {};

}  // namespace

// Each operation drawn through the clipped viewport gives exactly the pixels of the
// same operation drawn unclipped with the same origin, cut to the viewport.
TEST_P(Clipping, CutsToTheViewportAndNothingElse) {
    // Set once ahead of both drawings, so that the pages can differ only by clipping.
    graph::SetColor(12);
    graph::SetFillStyle(graph::SolidFill, 6);
    graph::SetActivePage(1);
    // The same origin as the clipped viewport, but with clipping off, so the reference runs on
    // past VX2 and VY2.
    graph::SetViewPort(VX1, VY1, graph::GetMaxX(), graph::GetMaxY(), false);
    GetParam().draw();
    graph::SetActivePage(0);
    graph::SetViewPort(VX1, VY1, VX2, VY2, true);
    GetParam().draw();

    // Counts the coloured pixels inside; without it, a case that misses the viewport would pass by
    // comparing 0 with 0.
    int inside = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in = x >= VX1 && x <= VX2 && y >= VY1 && y <= VY2;
            // Outside the viewport the expected colour is 0, so a single stray pixel on page 0
            // fails the case.
            const uint8_t expected = in ? graph::pagePixel(1, x, y) : 0;
            ASSERT_EQ(graph::pagePixel(0, x, y), expected) << x << "," << y;
            inside += expected != 0;
        }
    EXPECT_GT(inside, 0) << "the case draws nothing inside the viewport";
}

// The cases cross each edge, run along one, or cover everything. The line from -32768 to 32767
// spans 65535, more than 16 bits hold with a sign. The image at (85,70) keeps only its first 15
// columns and 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Graph, Clipping,
    testing::Values(
        ClipCase{"LineOverLeftEdge", [] { graph::Line(-20, 10, 30, 40); }},
        ClipCase{"LineOverRightEdge", [] { graph::Line(80, 5, 130, 60); }},
        ClipCase{"LineOverTopEdge", [] { graph::Line(10, -30, 60, 20); }},
        ClipCase{"LineOverBottomEdge", [] { graph::Line(50, 70, 20, 100); }},
        ClipCase{"LineAlongLeftEdge", [] { graph::Line(0, -10, 0, 100); }},
        ClipCase{"LineAlongBottomEdge", [] { graph::Line(-10, 79, 120, 79); }},
        ClipCase{"LineAcrossEverything", [] { graph::Line(-32768, -32768, 32767, 32767); }},
        ClipCase{"RectangleOverTwoEdges", [] { graph::Rectangle(-5, 10, 50, 90); }},
        ClipCase{"RectangleOverAllEdges", [] { graph::Rectangle(-5, -5, 90, 100); }},
        ClipCase{"BarOverLeftEdge", [] { graph::Bar(-10, 10, 5, 20); }},
        ClipCase{"BarOverRightEdge", [] { graph::Bar(95, 10, 120, 20); }},
        ClipCase{"BarOverTopEdge", [] { graph::Bar(10, -10, 20, 5); }},
        ClipCase{"BarOverBottomEdge", [] { graph::Bar(10, 75, 20, 200); }},
        ClipCase{"BarOverEverything", [] { graph::Bar(-1000, -1000, 1000, 1000); }},
        ClipCase{"PixelsOnAndOffEachEdge",
                 [] {
                     // Three values on each axis are inside and two just outside, so 9 of the 25
                     // pixels should appear.
                     for (int x : {-1, 0, 50, 99, 100})
                         for (int y : {-1, 0, 40, 79, 80}) graph::PutPixel(s16(x), s16(y), 13);
                 }},
        ClipCase{"PolygonOverThreeEdges",
                 [] {
                     const graph::PointType p[] = {{-30, 40}, {50, -20}, {130, 100}};
                     graph::FillPoly(3, p);
                 }},
        ClipCase{"ImageOverTopLeft", [] { graph::PutImage(-10, -10, patternImage().data(), graph::CopyPut); }},
        ClipCase{"ImageOverBottomRight", [] { graph::PutImage(85, 70, patternImage().data(), graph::CopyPut); }},
        ClipCase{"ImageOverBottomLeft", [] { graph::PutImage(-10, 70, patternImage().data(), graph::NotPut); }},
        ClipCase{"ImageOverTopRight", [] { graph::PutImage(85, -10, patternImage().data(), graph::NotPut); }}),
    [](const testing::TestParamInfo<ClipCase>& i) { return std::string(i.param.name); });

TEST_F(ColourGraph, ViewportOffsetsEveryCoordinate) {
    graph::SetViewPort(VX1, VY1, VX2, VY2, true);
    graph::PutPixel(0, 0, 1);
    graph::PutPixel(99, 79, 2);
    graph::SetColor(3);
    graph::Line(5, 6, 7, 6);
    graph::SetFillStyle(graph::SolidFill, 4);
    graph::Bar(10, 10, 11, 11);
    EXPECT_EQ(graph::pagePixel(0, VX1, VY1), 1);
    EXPECT_EQ(graph::pagePixel(0, VX2, VY2), 2);
    EXPECT_EQ(picture(0, VX1 + 5, VY1 + 6, VX1 + 7, VY1 + 6), Picture{"333"});
    // The picture is one pixel wider than the bar on each side, so it also shows that the bar does
    // not spill over.
    EXPECT_EQ(picture(0, VX1 + 9, VY1 + 9, VX1 + 12, VY1 + 12), (Picture{"....", ".44.", ".44.", "...."}));
    // GetPixel takes viewport coordinates as well: this is the pixel that pagePixel found at (VX2,
    // VY2).
    EXPECT_EQ(graph::GetPixel(99, 79), 2);
    EXPECT_EQ(graph::GetPixel(10, 11), 4);

    // Without clipping the origin still moves but drawing may leave the viewport.
    graph::SetViewPort(VX1, VY1, VX2, VY2, false);
    graph::PutPixel(-1, -1, 5);
    graph::PutPixel(100, 80, 5);
    EXPECT_EQ(graph::pagePixel(0, VX1 - 1, VY1 - 1), 5);
    EXPECT_EQ(graph::pagePixel(0, VX2 + 1, VY2 + 1), 5);
}

TEST_F(ColourGraph, ViewportOffTheScreenIsRefused) {
    // A valid viewport comes first, so that there is something for the refused calls to leave in
    // place.
    graph::SetViewPort(VX1, VY1, VX2, VY2, true);
    // One case for each limit: a negative column, the first column and the first row past 639 and
    // 349, and corners in the wrong order.
    for (auto [x1, y1, x2, y2] : {std::tuple{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 350}, {20, 0, 10, 10}}) {
        graph::SetViewPort(s16(x1), s16(y1), s16(x2), s16(y2), true);
        EXPECT_EQ(graph::GraphResult(), graph::grError);
    }
    // Landing at (VX1, VY1) shows that the origin did not move with the refused calls.
    graph::PutPixel(0, 0, 1);
    EXPECT_EQ(graph::pagePixel(0, VX1, VY1), 1);
}

TEST_F(ColourGraph, GetImageReadsColourZeroOutsideTheViewport) {
    // The surroundings hold 5, so reading the page outside the viewport would give set bits where
    // 0 is expected.
    fillScreen(5);
    graph::SetViewPort(VX1, VY1, VX2, VY2, true);
    graph::SetFillStyle(graph::SolidFill, 3);
    graph::Bar(0, 0, 99, 79);
    struct Case {
        int16_t x1, y1, x2, y2;
        std::vector<uint8_t> expected;
    };
    // After the four header bytes come four plane bytes a row. Colour 3 sets planes 0 and 1 only;
    // 0x30 marks columns 2 and 3 as inside, 0xC0 columns 0 and 1. The two last bytes are 0.
    const Case cases[] = {
        // over the top-left corner: 2 columns and 1 row outside
        {-2, -1, 1, 1, {3, 0, 2, 0, 0, 0, 0, 0, 0x30, 0x30, 0, 0, 0x30, 0x30, 0, 0, 0, 0}},
        // over the bottom-right corner
        {98, 78, 101, 80, {3, 0, 2, 0, 0xC0, 0xC0, 0, 0, 0xC0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // wholly outside
        {-8, 0, -1, 0, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The 0xEE filling shows up a byte that GetImage fails to write, the two at the end
        // included.
        std::vector<uint8_t> buffer(graph::ImageSize(c.x1, c.y1, c.x2, c.y2), 0xEE);
        graph::GetImage(c.x1, c.y1, c.x2, c.y2, buffer.data());
        EXPECT_EQ(buffer, c.expected) << c.x1 << "," << c.y1;
    }
}

TEST_F(ColourGraph, PutImageOverTheViewportEdgeLeavesTheOutsideAlone) {
    fillScreen(5);
    graph::SetViewPort(VX1, VY1, VX2, VY2, true);
    const auto nines = colourImage(4, 3, [](int, int) { return uint8_t{9}; });
    // Two columns and one row fall outside, so only the 2 x 2 pixels at the viewport's corner
    // change.
    graph::PutImage(-2, -1, nines.data(), graph::CopyPut);
    EXPECT_EQ(picture(0, VX1 - 3, VY1 - 2, VX1 + 2, VY1 + 2),
              (Picture{"555555", "555555", "555995", "555995", "555555"}));
    graph::PutImage(98, 78, nines.data(), graph::CopyPut);
    EXPECT_EQ(picture(0, VX2 - 2, VY2 - 2, VX2 + 2, VY2 + 2), (Picture{"55555", "59955", "59955", "55555", "55555"}));
}

// Moving the origin and the shape the opposite way draws the same pixels, also
// where the shape lies at negative viewport coordinates (clipping off).
TEST_F(ColourGraph, ShapesAreTheSameEitherSideOfTheOrigin) {
    // Each shape takes a shift in x, so it can be drawn on either side of the origin.
    const std::function<void(int)> shapes[] = {
        [](int dx) {
            const graph::PointType p[] = {{s16(dx + 3), 5}, {s16(dx + 40), 17}, {s16(dx + 9), 60}, {s16(dx + 25), 30}};
            graph::FillPoly(4, p);
        },
        [](int dx) {
            const graph::PointType p[] = {{s16(dx + 50), 2}, {s16(dx + 2), 9}, {s16(dx + 37), 44}};
            graph::FillPoly(3, p);
        },
        [](int dx) { graph::Line(s16(dx + 1), 3, s16(dx + 77), 31); },
        [](int dx) { graph::PutImage(s16(dx + 5), 7, patternImage().data(), graph::CopyPut); },
    };
    graph::SetColor(2);
    graph::SetFillStyle(graph::SolidFill, 11);
    for (const auto& shape : shapes) {
        graph::SetActivePage(0);
        graph::SetViewPort(0, 0, 639, 349, true);
        // Both pages are used again for each shape, so each is cleared through a full-screen
        // viewport before drawing.
        graph::ClearViewPort();
        shape(100);
        graph::SetActivePage(1);
        graph::SetViewPort(0, 0, 639, 349, true);
        graph::ClearViewPort();
        // Origin 300 and shift -200 meet shift 100 from origin 0: a corner at dx + 3 is on screen
        // column 103 both times, though its viewport coordinate here is -197. Clipping must be off
        // or nothing would appear.
        graph::SetViewPort(300, 0, 639, 349, false);
        shape(-200);
        EXPECT_EQ(wholePage(1), wholePage(0));
    }
}
