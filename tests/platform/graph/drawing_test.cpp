/*
 * Checks the drawing library by calling it and reading back what lands in its page memory and in
 * the view given to the host. A drawing test starts a mode, sets colours, fill style, viewport or
 * page, draws, then compares colour numbers, often as small text pictures. Mode, pages and colours
 * are global state of the library, so tests begin from a fresh InitGraph, and the installed
 * adapter is put back to Vga after a test that changes it. Tables of cases feed the parameterised
 * tests, with PrintTo and name functions to label them.
 */
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/graph/graph_testing.h"

using namespace graph_testing;
using Picture = std::vector<std::string>;

// ---- modes ------------------------------------------------------------------

struct ModeCase {
    graph::Adapter adapter;
    // driver and mode are the numbers DetectGraph must report. maxX and maxY are the last valid
    // coordinates, so a row of 640 pixels has maxX 639.
    int16_t driver, mode, maxX, maxY;
    bool mono;
    // What GetColor returns straight after InitGraph. It is 1 on Hercules, yet pixels drawn with
    // it read back as 15.
    uint16_t initialColour;
};
// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would
// print as raw bytes. The inner call reaches graph::PrintTo the same way, through the namespace of
// Adapter.
void PrintTo(const ModeCase& m, std::ostream* os) {
    PrintTo(m.adapter, os);
    *os << " driver " << m.driver << " mode " << m.mode;
}

class Modes : public testing::TestWithParam<ModeCase> {
protected:
    // The installed adapter outlives a test, so it is restored here, where it also happens after a
    // failed assertion.
    void TearDown() override { graph::setInstalledAdapter(graph::Adapter::Vga); }
};

TEST_P(Modes, DetectAndInitGiveTheModeOfTheAdapter) {
    const ModeCase& m = GetParam();
    graph::setInstalledAdapter(m.adapter);
    // mode starts at 5, which neither case expects, so the check below proves that DetectGraph
    // wrote it.
    int16_t driver = graph::Detect, mode = 5;
    graph::DetectGraph(driver, mode);
    EXPECT_EQ(driver, m.driver);
    EXPECT_EQ(mode, m.mode);

    // Leave junk on both pages, then initialise afresh.
    start(m.adapter);
    for (uint16_t page : {uint16_t{0}, uint16_t{1}}) {
        graph::SetActivePage(page);
        // Coordinates count from the viewport's corner and clipping is off, so the bar from
        // (-5,-5) begins at screen (0,0) and runs well past the viewport. InitGraph must undo the
        // page, the viewport and the pixels.
        graph::SetViewPort(5, 5, 20, 20, false);
        graph::Bar(-5, -5, 600, 300);
    }
    graph::SetBkColor(3);
    graph::InitGraph(driver, mode, "");
    EXPECT_EQ(graph::GraphResult(), graph::grOk);

    EXPECT_EQ(graph::GetMaxX(), m.maxX);
    EXPECT_EQ(graph::GetMaxY(), m.maxY);
    EXPECT_EQ(graph::GetColor(), m.initialColour);
    const graph::ScreenView v = graph::visibleScreen();
    EXPECT_TRUE(v.graphicsOn);
    EXPECT_EQ(v.monochrome, m.mono);
    EXPECT_EQ(v.width, m.maxX + 1);
    EXPECT_EQ(v.height, m.maxY + 1);
    EXPECT_EQ(v.background, 0);
    for (int page : {0, 1}) {
        const auto pixels = wholePage(page);
        // The count must equal the whole area, so one leftover pixel on either page fails the
        // test.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), v.width * v.height) << "page " << page;
    }

    // Full-screen clipped viewport, page 0 active and shown, solid fill in the drawing colour (shown white).
    graph::Bar(-10, -10, 2000, 2000);
    const auto pixels = wholePage(0);
    // The bar reaches far outside the screen on all sides, so a full count shows that the new
    // viewport covers the screen and clips: 640 x 350 = 224000 pixels on Vga, 720 x 348 = 250560
    // on Hercules.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 15), v.width * v.height);
    EXPECT_EQ(graph::visibleScreen().pixels[0], 15);
    // Page 1 was junk before InitGraph and must stay blank now, which shows that the bar went to
    // page 0 alone.
    EXPECT_EQ(graph::pagePixel(1, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Graph, Modes,
                         testing::Values(ModeCase{graph::Adapter::Vga, 9, 1, 639, 349, false, 15},
                                         ModeCase{graph::Adapter::Hercules, 7, 0, 719, 347, true, 1}),
                         [](const testing::TestParamInfo<ModeCase>& i) {
                             return i.param.mono ? std::string("Hercules") : std::string("Vga");
                         });

TEST(Graph, DetectInInitGraphAndUnknownModes) {
    graph::setInstalledAdapter(graph::Adapter::Hercules);
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    EXPECT_EQ(driver, graph::HercMono);
    EXPECT_EQ(graph::GetMaxX(), 719);

    driver = graph::VGA;
    mode = 2;  // 640 x 480: not one of the library's modes
    graph::InitGraph(driver, mode, "");
    // Reading the result also resets it: the first call returns the error, the second grOk.
    EXPECT_EQ(graph::GraphResult(), graph::grInvalidMode);
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    EXPECT_EQ(graph::GetMaxX(), 719);  // the mode in force stays
    // A plain TEST has no fixture to restore the adapter, so it is done by hand.
    graph::setInstalledAdapter(graph::Adapter::Vga);
}

// ---- lines, rectangles, bars ---------------------------------------------------

struct ShapeCase {
    // Also becomes the test name, once blanks and hyphens are replaced, so it must be unique in
    // the table.
    const char* name;
    enum { Line, Rectangle, Bar } shape;
    int16_t x1, y1, x2, y2;
    Picture expected;  // screen (0,0)-(5,3)
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// ColourGraph already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Shapes : public ColourGraph, public testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, CoverTheirEndPointsInclusively) {
    const ShapeCase& c = GetParam();
    graph::SetColor(4);
    graph::SetFillStyle(graph::SolidFill, 2);
    // Both corners are swapped in the second pass and the same picture is expected. For "shallow"
    // this pins the rounding of ties: the true line passes y 0.5 at x 1 and y 1.5 at x 3, and from
    // either end those pixels belong to rows 0 and 1.
    for (bool reversed : {false, true}) {
        // Without the clear, pixels of the first pass would hide any that the second one misses.
        graph::ClearViewPort();
        const int16_t x1 = reversed ? c.x2 : c.x1, y1 = reversed ? c.y2 : c.y1;
        const int16_t x2 = reversed ? c.x1 : c.x2, y2 = reversed ? c.y1 : c.y2;
        switch (c.shape) {
            case ShapeCase::Line: graph::Line(x1, y1, x2, y2); break;
            case ShapeCase::Rectangle: graph::Rectangle(x1, y1, x2, y2); break;
            case ShapeCase::Bar: graph::Bar(x1, y1, x2, y2); break;
        }
        // Drawing colour 4 and fill colour 2 differ on purpose: lines and rectangles show 4, while
        // a bar shows 2 throughout and so has no outline.
        EXPECT_EQ(picture(0, 0, 0, 5, 3), c.expected) << (reversed ? "reversed" : "as given");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graph, Shapes,
    testing::Values(
        ShapeCase{"point", ShapeCase::Line, 2, 1, 2, 1, {"......", "..4...", "......", "......"}},
        ShapeCase{"horizontal", ShapeCase::Line, 1, 2, 4, 2, {"......", "......", ".4444.", "......"}},
        ShapeCase{"vertical", ShapeCase::Line, 5, 0, 5, 3, {".....4", ".....4", ".....4", ".....4"}},
        ShapeCase{"diagonal", ShapeCase::Line, 0, 0, 3, 3, {"4.....", ".4....", "..4...", "...4.."}},
        ShapeCase{"shallow", ShapeCase::Line, 0, 0, 4, 2, {"44....", "..44..", "....4.", "......"}},
        ShapeCase{"steep", ShapeCase::Line, 1, 0, 2, 3, {".4....", ".4....", "..4...", "..4..."}},
        ShapeCase{"rising", ShapeCase::Line, 0, 3, 5, 0, {".....4", "...44.", ".44...", "4....."}},
        ShapeCase{"rectangle", ShapeCase::Rectangle, 1, 0, 4, 3, {".4444.", ".4..4.", ".4..4.", ".4444."}},
        ShapeCase{"flat rectangle", ShapeCase::Rectangle, 0, 1, 5, 1, {"......", "444444", "......", "......"}},
        ShapeCase{"bar", ShapeCase::Bar, 1, 1, 3, 2, {"......", ".222..", ".222..", "......"}},
        ShapeCase{"one-pixel bar", ShapeCase::Bar, 5, 3, 5, 3, {"......", "......", "......", ".....2"}},
        ShapeCase{"full-width bar", ShapeCase::Bar, 0, 1, 639, 1, {"......", "222222", "......", "......"}}),
    [](const testing::TestParamInfo<ShapeCase>& i) {
        std::string n = i.param.name;
        // GoogleTest does not accept blanks or hyphens in a test name, so "one-pixel bar" becomes
        // "one_pixel_bar".
        std::replace(n.begin(), n.end(), ' ', '_');
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// Whatever the slope: both end points, one pixel per step of the longer axis, 8-connected,
// and the same pixels drawn from either end.
TEST_F(ColourGraph, LinesAreConnectedAndSymmetric) {
    const int lines[][4] = {{3, 7, 40, 19},   {40, 19, 3, 7},   {10, 50, 13, 5},  {100, 100, 60, 131},
                            {0, 0, 639, 349}, {639, 0, 0, 349}, {20, 20, 27, 23}, {5, 9, 6, 10}};
    graph::SetColor(9);
    for (const auto& l : lines) {
        // Sets make the two passes comparable whatever the order in which the pixels were drawn.
        std::set<std::pair<int, int>> drawn[2];
        for (int pass = 0; pass < 2; ++pass) {
            graph::ClearViewPort();
            if (pass == 0) graph::Line(s16(l[0]), s16(l[1]), s16(l[2]), s16(l[3]));
            else graph::Line(s16(l[2]), s16(l[3]), s16(l[0]), s16(l[1]));
            // The whole page is scanned, so a stray pixel far from the line counts as well.
            for (int y = 0; y < 350; ++y)
                for (int x = 0; x < 640; ++x)
                    if (graph::pagePixel(0, x, y) == 9) drawn[pass].insert({x, y});
        }
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
        EXPECT_EQ(drawn[0], drawn[1]);
        const int dx = std::abs(l[2] - l[0]), dy = std::abs(l[3] - l[1]);
        // From (3,7) to (40,19) dx is 37 and dy is 12, which makes 38 pixels.
        EXPECT_EQ(drawn[0].size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
        EXPECT_TRUE(drawn[0].count({l[0], l[1]}) && drawn[0].count({l[2], l[3]}));
        for (const auto& [x, y] : drawn[0]) {
            // 8-connected: every pixel but an end point has a neighbour on each side along the major axis
            const bool major = dx >= dy;
            const int here = major ? x : y, first = major ? std::min(l[0], l[2]) : std::min(l[1], l[3]);
            // The pixel with the lowest major coordinate has no predecessor. Looking one step back
            // from each of the others is enough to link the whole chain.
            if (here == first) continue;
            bool neighbour = false;
            for (int d = -1; d <= 1; ++d)
                neighbour |= major ? drawn[0].count({x - 1, y + d}) > 0 : drawn[0].count({x + d, y - 1}) > 0;
            EXPECT_TRUE(neighbour) << x << "," << y;
            // and it stays within half a pixel of the true line
            const double t = major ? double(x - l[0]) / (l[2] - l[0]) : double(y - l[1]) / (l[3] - l[1]);
            // The distance is measured along the minor axis. On (20,20)-(27,23) the true y at x 22
            // is about 20.86, so only y 21 passes. The limit includes 0.5 because
            // (100,100)-(60,131) runs through y 115.5 at x 80, where 115 and 116 are equally near.
            const double off = major ? y - (l[1] + t * (l[3] - l[1])) : x - (l[0] + t * (l[2] - l[0]));
            EXPECT_LE(std::abs(off), 0.5) << x << "," << y;
        }
    }
}

// ---- colours -----------------------------------------------------------------

TEST_P(EachAdapter, EveryOperationStoresTheAdaptersColourNumbers) {
    // Nothing is cleared between colours, so each pass must replace the numbers left by the one
    // before, not combine with them.
    for (uint8_t c = 0; c < 16; ++c) {
        graph::SetColor(c);
        graph::SetFillStyle(graph::SolidFill, c);
        graph::Line(0, 0, 3, 0);
        graph::Rectangle(0, 2, 3, 3);
        graph::Bar(0, 5, 3, 6);
        const graph::PointType poly[] = {{0, 8}, {3, 8}, {3, 11}, {0, 11}};
        graph::FillPoly(4, poly);
        graph::PutPixel(0, 13, c);
        // One sample per operation: the line, the rectangle's top edge, the bar, the polygon's
        // inside, its outline, and the single pixel.
        for (auto [x, y] : {std::pair{2, 0}, {1, 2}, {1, 5}, {1, 9}, {1, 11}, {0, 13}}) {
            EXPECT_EQ(graph::pagePixel(0, x, y), stored(c)) << "colour " << int(c) << " at " << x << "," << y;
            // GetPixel reports the stored number, so on Hercules colour 4 reads back as 15.
            EXPECT_EQ(graph::GetPixel(s16(x), s16(y)), stored(c));
        }
    }
}

TEST_P(EachAdapter, EmptyFillErasesToColourZero) {
    fillScreen(5);
    // The style is given colour 5, the same as the screen, so a bar that used it would leave no
    // trace; the hole shows that EmptyFill ignores its colour.
    graph::SetFillStyle(graph::EmptyFill, 5);
    graph::Bar(1, 1, 2, 1);
    EXPECT_EQ(picture(0, 0, 0, 3, 1), (mono() ? Picture{"FFFF", "F..F"} : Picture{"5555", "5..5"}));
}

TEST_P(EachAdapter, BackgroundIsADisplayAttributeOfBothPages) {
    graph::SetColor(4);
    // Both pages get the line, so each can be checked when it is shown in turn.
    for (uint16_t page : {uint16_t{0}, uint16_t{1}}) {
        graph::SetActivePage(page);
        graph::Line(0, 0, 9, 0);
    }
    const uint64_t before = graph::visibleScreen().generation;
    graph::SetBkColor(1);
    EXPECT_EQ(graph::GetBkColor(), 1);
    EXPECT_NE(graph::visibleScreen().generation, before);
    for (uint16_t page : {uint16_t{0}, uint16_t{1}}) {
        graph::SetVisualPage(page);
        const graph::ScreenView v = graph::visibleScreen();
        EXPECT_EQ(v.background, mono() ? 0 : 1) << "page " << page;  // black on the monochrome adapter
        EXPECT_EQ(v.pixels[1], stored(4));
        // Pixels are stored row by row, so index v.width is the first pixel of row 1, below the
        // line.
        EXPECT_EQ(v.pixels[v.width], 0);  // pixels keep colour number 0
    }
}

TEST_P(EachAdapter, ClearViewPortFillsOnlyTheViewportWithColourZero) {
    fillScreen(7);
    // The background is set to 1 first, to show that clearing writes number 0 and not the
    // background's number.
    graph::SetBkColor(1);
    // Both corners belong to the viewport, so the hole is three pixels wide and two high.
    graph::SetViewPort(2, 1, 4, 2, true);
    graph::ClearViewPort();
    const char f = mono() ? 'F' : '7';
    const std::string full(7, f), hole = std::string(2, f) + "..." + std::string(2, f);
    EXPECT_EQ(picture(0, 0, 0, 6, 3), (Picture{full, hole, hole, full}));
}

// GoogleTest joins tests and instantiations by suite name, so in one program this line also runs
// the EachAdapter tests of image_test.cpp, which has no instantiation of its own.
INSTANTIATE_TEST_SUITE_P(Graph, EachAdapter, testing::Values(graph::Adapter::Vga, graph::Adapter::Hercules),
                         adapterName);

TEST(Graph, PaletteIsTheDefaultSixteenColours) {
    // Packed as 0xRRGGBB. Colour 6 breaks the pattern of the dark colours: its green is 0x55
    // instead of 0xAA, which makes it brown.
    const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (uint8_t c = 0; c < 16; ++c) {
        const graph::Rgb p = graph::paletteColour(c);
        EXPECT_EQ(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b, rgb[c]) << int(c);
    }
}

// ---- polygons ----------------------------------------------------------------

// A raised panel's three polygons as the panels draw them: face, light top-left
// bevel, dark bottom-right bevel, each outlined (here in colour 1 to see it).
TEST_F(ColourGraph, FillPolyFillsInsideThenOutlinesABevelledPanel) {
    const int16_t x1 = 0, y1 = 0, x2 = 9, y2 = 7;
    graph::SetColor(1);
    // The list's backing array lives until the full call expression ends, so the pointer from
    // begin() stays valid throughout FillPoly.
    auto poly = [](uint16_t fill, std::initializer_list<graph::PointType> pts) {
        graph::SetFillStyle(graph::SolidFill, fill);
        graph::FillPoly(static_cast<uint16_t>(pts.size()), pts.begin());
    };
    // The face goes first because it covers the whole panel and would wipe out bevels drawn before
    // it.
    poly(7, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    poly(15, {{x1, y1},
              {x2, y1},
              {s16(x2 - 2), s16(y1 + 2)},
              {s16(x1 + 2), s16(y1 + 2)},
              {s16(x1 + 2), s16(y2 - 2)},
              {x1, y2}});
    // The picture takes in one column and one row beyond the panel, to show that nothing spills
    // over.
    EXPECT_EQ(picture(0, 0, 0, 10, 8),
              (Picture{"1111111111.", "1FFFFFFF11.", "1F11111171.", "1F17777771.", "1F17777771.", "1F17777771.",
                       "1177777771.", "1111111111.", "..........."}));
    poly(8, {{x1, y2},
             {s16(x1 + 2), s16(y2 - 2)},
             {s16(x2 - 2), s16(y2 - 2)},
             {s16(x2 - 2), s16(y1 + 2)},
             {x2, y1},
             {x2, y2}});
    // The two bevels share the diagonals at the top right and bottom left, so (8,1) and (1,6) keep
    // the outline colour. The light bevel's fill must be untouched.
    EXPECT_EQ(picture(0, 0, 0, 10, 8),
              (Picture{"1111111111.", "1FFFFFFF11.", "1F11111181.", "1F17777181.", "1F17777181.", "1F11111181.",
                       "1188888881.", "1111111111.", "..........."}));
}

TEST_F(ColourGraph, FillPolyOfAConcaveShapeLeavesTheNotchOut) {
    // A "U": the notch between the arms is outside.
    const graph::PointType u[] = {{0, 0}, {2, 0}, {2, 3}, {4, 3}, {4, 0}, {6, 0}, {6, 5}, {0, 5}};
    graph::SetColor(1);
    graph::SetFillStyle(graph::SolidFill, 6);
    // The first point is not repeated at the end, so FillPoly has to close the shape itself, here
    // down the left side. On row 1 the edges stand at x 0, 2, 4 and 6: x 1 and 5 are filled and x
    // 3 stays 0.
    graph::FillPoly(8, u);
    EXPECT_EQ(picture(0, 0, 0, 6, 5), (Picture{"111.111", "161.161", "161.161", "1611161", "1666661", "1111111"}));
}

// ---- pages and what the host sees ------------------------------------------

TEST_F(ColourGraph, DrawingGoesToTheActivePageAndTheHostSeesTheVisualOne) {
    graph::SetActivePage(1);
    graph::PutPixel(3, 3, 12);
    EXPECT_EQ(graph::pagePixel(1, 3, 3), 12);
    EXPECT_EQ(graph::pagePixel(0, 3, 3), 0);
    // Row 3, column 3 of a 640-pixel row. Page 0 is still shown, so the host must not see the new
    // pixel yet.
    EXPECT_EQ(graph::visibleScreen().pixels[3 * 640 + 3], 0);
    graph::SetVisualPage(1);
    EXPECT_EQ(graph::visibleScreen().pixels[3 * 640 + 3], 12);
}

TEST_F(ColourGraph, GenerationChangesWhenTheVisiblePictureMay) {
    struct Step {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the steps fit in a
        // constant table.
        void (*run)();
        bool changes;
    };
    // The order matters, as each step starts from the state left by the last: the line is hidden
    // only because page 1 was made active while page 0 is still shown.
    const Step steps[] = {
        {"draw on the shown page", [] { graph::PutPixel(1, 1, 3); }, true},
        {"bar on the shown page", [] { graph::Bar(1, 1, 5, 5); }, true},
        {"make page 1 active", [] { graph::SetActivePage(1); }, false},
        {"draw on the hidden page", [] { graph::Line(0, 0, 50, 50); }, false},
        {"show page 1", [] { graph::SetVisualPage(1); }, true},
        {"set the colour", [] { graph::SetColor(4); }, false},
        {"set the background", [] { graph::SetBkColor(2); }, true},
        {"close graphics", [] { graph::CloseGraph(); }, true},
        {"start graphics", [] { start(graph::Adapter::Vga); }, true},
    };
    for (const Step& s : steps) {
        // Read anew for each step, so a change made by an earlier step is not counted again.
        const uint64_t before = graph::visibleScreen().generation;
        s.run();
        EXPECT_EQ(graph::visibleScreen().generation != before, s.changes) << s.what;
    }
}

TEST_F(ColourGraph, CloseGraphKeepsTheLastPictureAndStopsDrawing) {
    graph::SetBkColor(1);
    graph::PutPixel(5, 5, 14);
    graph::CloseGraph();
    // Next to the kept pixel, so the picture below shows at once whether it was drawn.
    graph::PutPixel(6, 5, 14);
    graph::SetFillStyle(graph::SolidFill, 3);
    graph::Bar(0, 0, 639, 349);
    graph::Line(0, 0, 639, 0);
    const graph::ScreenView v = graph::visibleScreen();
    EXPECT_FALSE(v.graphicsOn);
    EXPECT_EQ(v.pixels[5 * 640 + 5], 14);
    EXPECT_EQ(v.background, 1);
    EXPECT_EQ(picture(0, 4, 4, 7, 5), (Picture{"....", ".E.."}));
    // Both the bar and the line would have covered this corner.
    EXPECT_EQ(graph::pagePixel(0, 0, 0), 0);
}
