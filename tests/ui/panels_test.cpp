// The drawn elements: geometry checked against the same picture drawn from
// primitives on the other page, and the after-states the screens rely on.
#include <gtest/gtest.h>

#include "graph.h"
#include "support/graph_fixture.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

// Draws with `element` on page 0 and with `reference` on page 1, from the
// same starting colour, and compares the pages.
template <class A, class B>
void expectSamePicture(uint8_t colour, A element, B reference) {
    // The reference first, so that the element's after-state is what is left.
    for (int page = 1; page >= 0; --page) {
        // Both pages begin with the same draw and fill colours, so whatever the reference leaves
        // behind cannot leak into the element's picture. Page 0 comes last and stays active, which
        // is why tests can query the colour or the fill straight after this helper returns.
        graph::SetActivePage(static_cast<uint16_t>(page));
        clearView();
        setDrawColour(colour);
        graph::SetFillStyle(graph::SolidFill, colour);
        if (page == 0) element();
        else reference();
    }
    EXPECT_EQ(layoutPixels(0), layoutPixels(1));
}

// Expected button border: a rectangle, a second one inset by 4 pixels, and a diagonal joining each
// pair of corners. It draws in whatever colour is current.
void outline(int x1, int y1, int x2, int y2) {
    graph::Rectangle(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                     static_cast<int16_t>(y2));
    graph::Rectangle(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y1 + 4), static_cast<int16_t>(x2 - 4),
                     static_cast<int16_t>(y2 - 4));
    graph::Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x1 + 4),
                static_cast<int16_t>(y1 + 4));
    graph::Line(static_cast<int16_t>(x2 - 4), static_cast<int16_t>(y1 + 4), static_cast<int16_t>(x2),
                static_cast<int16_t>(y1));
    graph::Line(static_cast<int16_t>(x2 - 4), static_cast<int16_t>(y2 - 4), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2));
    graph::Line(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y2 - 4), static_cast<int16_t>(x1),
                static_cast<int16_t>(y2));
}

// The fill colour in force: a bar shows it.
uint8_t fillColourLeft() {
    // Paints a single pixel and reads it back from page 0, so page 0 must be the active page. The
    // pixel at (630, 340) is overwritten, so call this after checking the picture.
    graph::Bar(630, 340, 630, 340);
    return layoutPixel(0, 630, 340);
}

}  // namespace

TEST_F(ColourScreen, KeyButtonLabelIsCentredHalvesAwayFromZero) {
    struct Case {
        // Five 8-pixel cells make "Enter" 40 wide. With x2 = 295 the slack is 50 - 40 = 10, half
        // is 5, and the label starts at 250. With 296 half is 5.5, rounded to 6, giving 251; with
        // 290 half is 2.5, rounded to 3, giving 248.
        int x2, labelX;
    } cases[] = {{295, 250}, {296, 251}, {290, 248}};
    for (auto c : cases) {
        SCOPED_TRACE(c.x2);
        expectSamePicture(
            4, [&] { drawKeyButton(5, 245, 170, static_cast<int16_t>(c.x2), 190, "Enter"); },
            [&] {
                // The button draws in white whatever the caller's colour is, so the reference has
                // to switch from 4 to 15 itself.
                setDrawColour(15);
                outline(245, 170, c.x2, 190);
                drawText(static_cast<int16_t>(c.labelX), 173, "Enter");
            });
        EXPECT_EQ(graph::GetColor(), 4u);  // the caller's colour, restored exactly
    }
}

TEST_F(ColourScreen, KeyButtonTooNarrowPutsItsLabelLeftOfTheButton) {
    expectSamePicture(
        15, [] { drawKeyButton(8, 100, 50, 140, 70, "ABCDEFGH"); },
        [] {
            outline(100, 50, 140, 70);
            // The label is 64 pixels wide and the button 40, so the offset is (40 - 64) / 2 = -12
            // and the text starts at 100 - 12 = 88. It is neither clipped nor clamped to the left
            // edge.
            drawText(88, 53, "ABCDEFGH");
        });
}

TEST_F(ColourScreen, TitleBarFillsInTheCurrentColourAndCentresForItsCells) {
    expectSamePicture(
        14, [] { drawTitleBar(27, 180, 120, 460, 150, "Question"); },
        [] {
            drawFilledBox(180, 120, 460, 150);
            setBlack();
            // Centring uses the cell count passed in, 27, not the 8 letters of the text: 27 * 8 =
            // 216, (280 - 216) / 2 = 32, and 180 + 32 = 212.
            drawText(212, 131, "Question");
        });
    EXPECT_EQ(graph::GetColor(), 14u);
    EXPECT_EQ(layoutPixel(0, 300, 122), 14);
}

TEST_F(ColourScreen, HeaderBarShowsFileAndCountOrPageNumber) {
    struct Case {
        const char* file;
        // A count of -1 leaves the right-hand label out, while 0 is a real count and is shown.
        int count;
        bool fileShown;
        const char* right;  // what stands at x 570 after its label, or nullptr
    } cases[] = {{"TEST1.TST", -1, true, nullptr},
                 {"TEST1.TST", 7, true, "7"},
                 {"HELP.TXT", 3, false, "3"},
                 {"TEST1.TST", 0, true, "0"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.file + std::to_string(c.count));
        expectSamePicture(
            3, [&] { drawHeaderBar("Title", c.file, static_cast<int16_t>(c.count)); },
            [&] {
                drawFilledBox(4, 2, 635, 34);
                setBlack();
                drawText(14, 14, "Title");
                // HELP.TXT is a special name: the file label is dropped and the number is
                // captioned as a page instead of a count.
                bool help = std::string(c.file) == "HELP.TXT";
                if (c.fileShown) {
                    FixedString<160> middle(fileLabel);
                    middle.append(c.file);
                    drawText(textCentreX(middle), 14, middle);
                }
                if (c.right) {
                    FixedString<160> right(help ? pageLabel : countLabel);
                    right.append(c.right);
                    drawText(570, 14, right);
                }
            });
        EXPECT_EQ(graph::GetColor(), 3u);
    }
}

TEST_F(ColourScreen, RaisedPanelShadesAndLeavesBlackWithTheDarkFill) {
    // The last two colours are the light and the dark edge, in that order; swapping them makes the
    // panel look sunken.
    drawRaisedPanel(100, 100, 200, 150, 7, 15, 8);
    EXPECT_EQ(layoutPixel(0, 100, 100), 0);   // black outline
    EXPECT_EQ(layoutPixel(0, 101, 120), 15);  // light left edge
    EXPECT_EQ(layoutPixel(0, 199, 120), 8);   // dark right edge
    EXPECT_EQ(layoutPixel(0, 150, 149), 8);   // dark bottom edge, inside its outline
    EXPECT_EQ(layoutPixel(0, 150, 125), 7);   // face
    EXPECT_EQ(graph::GetColor(), 0u);
    EXPECT_EQ(fillColourLeft(), 8);
}

TEST_F(ColourScreen, FramedPanelNestsItsRingsAndLeavesTheFaceFill) {
    drawFramedPanel(168, 112, 472, 255, 8, 7, 0, 5);
    struct Probe {
        // The first three probes cross the left border along y = 180, from the outside in. The
        // next two step down through the top border, where the black line at y = 120 meets the
        // face at 121.
        int x, y, colour;
    } probes[] = {{169, 180, 8}, {172, 180, 7}, {176, 180, 8}, {300, 120, 0}, {300, 121, 5}, {300, 200, 5}};
    for (auto p : probes) EXPECT_EQ(layoutPixel(0, p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(graph::GetColor(), 0u);
    EXPECT_EQ(fillColourLeft(), 5);
}

TEST_F(ColourScreen, FilledBoxAndBlankedFrameAfterStates) {
    setDrawColour(7);
    drawFilledBox(4, 315, 635, 345);
    EXPECT_EQ(layoutPixel(0, 4, 315), 7);
    EXPECT_EQ(layoutPixel(0, 5, 316), 0);  // the gap between outline and bar
    EXPECT_EQ(layoutPixel(0, 7, 317), 7);
    EXPECT_EQ(fillColourLeft(), 7);

    graph::SetFillStyle(graph::SolidFill, 4);
    // A coloured background makes the cleared margin and interior distinguishable from an
    // untouched page.
    graph::Bar(0, 0, 100, 100);
    setDrawColour(14);
    drawBlankedFrame(20, 20, 80, 80);
    EXPECT_EQ(layoutPixel(0, 18, 18), 0);  // 2-pixel margin cleared
    EXPECT_EQ(layoutPixel(0, 17, 17), 4);
    EXPECT_EQ(layoutPixel(0, 20, 50), 14);
    EXPECT_EQ(layoutPixel(0, 23, 50), 14);
    EXPECT_EQ(layoutPixel(0, 50, 50), 0);
    EXPECT_EQ(graph::GetColor(), 14u);
    // The frame leaves fill colour 1 behind, neither the 4 set before the call nor the draw colour
    // 14.
    EXPECT_EQ(fillColourLeft(), 1);
}

TEST_F(ColourScreen, ClearScreenFramedLeavesADoubleFrame) {
    setDrawColour(3);
    // Text in the frame's own colour: if the clear missed it, its pixels would raise the count
    // below.
    drawText(300, 200, "x");
    clearScreenFramed();
    // Each ring has 2 * (width + height) - 4 pixels, since the four corners would otherwise count
    // twice. The outer is 640 by 348 and the inner 634 by 344, so 1972 + 1952 = 3924.
    EXPECT_EQ(countColour(0, 0, 0, 639, 347, 3), 2 * (640 + 348) - 4 + 2 * (634 + 344) - 4);
    EXPECT_EQ(layoutPixel(0, 3, 2), 3);
    EXPECT_EQ(layoutPixel(0, 636, 345), 3);
}

TEST_F(MonoScreen, RaisedAndSunkenPanelsAreTheSameOutline) {
    // Only the light and dark colours are swapped between the two calls, and on the mono screen
    // that must make no difference.
    expectSamePicture(
        7, [] { drawRaisedPanel(0, 37, 105, 65, 7, 8, 15); }, [] { drawRaisedPanel(0, 37, 105, 65, 7, 15, 8); });
    EXPECT_EQ(graph::GetColor(), 15u);
    EXPECT_EQ(layoutPixel(0, 50, 50), 0);  // nothing filled
}

TEST_F(MonoScreen, FramedPanelClearsToBlackAndDrawsItsFrames) {
    graph::SetFillStyle(graph::SolidFill, 15);
    // Starts from an all-white page so that the black clearing, including its 2-pixel margin
    // around the panel, can be seen.
    graph::Bar(0, 0, 639, 347);
    setDrawColour(15);
    drawFramedPanel(180, 100, 460, 225, 8, 7, 0, 2);
    EXPECT_EQ(layoutPixel(0, 178, 98), 0);
    EXPECT_EQ(layoutPixel(0, 177, 97), 15);
    // Offsets 0 to 3 and 8 to 10 from the left edge are white frame lines.
    for (int dx : {0, 1, 2, 3, 8, 9, 10}) EXPECT_EQ(layoutPixel(0, 180 + dx, 160), 15) << dx;
    EXPECT_EQ(layoutPixel(0, 300, 160), 0);
    EXPECT_EQ(fillColourLeft(), 15);  // solid colour 1, shown white
}
