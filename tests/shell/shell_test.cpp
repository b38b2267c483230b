#include <gtest/gtest.h>

#include "graph.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "ui/charset.h"
#include "ui/font.h"
#include "ui/panels.h"

TEST(TuneFactor, FromTheCommandLineArgument) {
    struct Case {
        const char* argument;
        int factor;
    } cases[] = {{"", 1},
                 {"abc", 1},
                 {"0", 1},
                 {"3", 4},
                 {"6", 7},
                 {"7", 7},
                 {"100", 7},
                 {"  2", 3},
                 {"-4", 1},
                 {"2x", 1},
                 {"99999999999999999999", 7}};
    for (auto c : cases) EXPECT_EQ(tuneFactorFor(c.argument), c.factor) << '"' << c.argument << '"';
}

TEST(FormatDate, DayMonthAndTheBuddhistYear) {
    struct Case {
        uint16_t year;
        uint8_t month, day, weekday;
        const char* yearText;
    } cases[] = {{2024, 3, 5, 2, "2567"}, {1999, 12, 31, 5, "2542"}, {2026, 1, 1, 4, "2569"}};
    for (auto c : cases) {
        DateTexts t = formatDate(c.year, c.month, c.day, c.weekday);
        FixedString<40> expected;
        expected.appendNumber(c.day);
        expected.push(' ');
        expected.append(monthNames[c.month - 1]);
        expected.push(' ');
        expected.append(c.yearText);
        EXPECT_EQ(t.dateLine, expected.view());
        EXPECT_EQ(t.weekday, weekdayNames[c.weekday]);
    }
    EXPECT_EQ(monthNames[2], TextView(thai("มีนาคม")));
    EXPECT_EQ(weekdayNames[2], TextView(thai("วันอังคาร")));
}

TEST_F(ColourScreen, StatusLineIsWipedAndCentredForItsCells) {
    testFileName.assign("TEST1.TST");
    drawStatusLine(1);
    drawStatusLine(2);
    std::vector<uint8_t> moved = layoutPixels(0);
    clearView();
    drawStatusLine(2);
    EXPECT_EQ(moved, layoutPixels(0));  // nothing of the longer or shorter old text remains
    EXPECT_EQ(centreX(39), 164);
    EXPECT_EQ(graph::GetColor(), 15u);
    // Item 2's text starts in the cell at x 164 or later and stays inside the bar.
    EXPECT_EQ(countColour(0, 8, 320, 163, 340, 0), 0);
}

TEST_F(ColourScreen, BlankAreaWipesTheF1KeyAndKeepsTheColours) {
    installFakeHost();
    testFileName.assign("TEST1.TST");
    menuItem = 1;
    drawMainScreen();
    setDrawColour(11);
    graph::SetFillStyle(graph::SolidFill, 4);
    blankArea(530, 290, 627, 314);
    EXPECT_EQ(countColour(0, 530, 290, 627, 314, 0), 98 * 25);
    EXPECT_EQ(graph::GetColor(), 11u);
    graph::Bar(10, 100, 10, 100);
    EXPECT_EQ(layoutPixel(0, 10, 100), 11);  // fill set back to solid in the drawing colour
}

TEST_F(ColourScreen, MainScreenFrameAndPanels) {
    installFakeHost();
    testFileName.assign("TEST1.TST");
    menuItem = 2;
    drawMainScreen();
    EXPECT_EQ(layoutPixel(0, 0, 0), 7);  // header double frame
    EXPECT_EQ(layoutPixel(0, 3, 2), 7);
    EXPECT_EQ(layoutPixel(0, 10, 5), 7);   // header fill
    EXPECT_EQ(layoutPixel(0, 1, 38), 15);  // raised item panels
    EXPECT_EQ(layoutPixel(0, 263, 38), 15);
    EXPECT_EQ(layoutPixel(0, 536, 38), 15);
    EXPECT_EQ(layoutPixel(0, 0, 200), 7);  // work-area frame
    EXPECT_EQ(layoutPixel(0, 3, 200), 7);
    EXPECT_EQ(layoutPixel(0, 560, 300), 7);                // F1 key face
    EXPECT_GT(countColour(0, 10, 277, 200, 292, 10), 0);   // weekday in colour 10
    EXPECT_GT(countColour(0, 10, 295, 200, 310, 13), 0);   // date in colour 13
    EXPECT_GT(countColour(0, 588, 295, 630, 310, 11), 0);  // "-Help" in colour 11
}

// Lines that stand close together are worded so that no mark of a line runs
// into the line above (a raised tone mark reaches nearly 20 rows up).
TEST_F(ColourScreen, NoClosingLineRunsIntoTheLineAbove) {
    for (int i = 1; i < ClosingLineCount; ++i) {
        const ClosingLine& upper = closingLines[i - 1];
        const ClosingLine& lower = closingLines[i];
        SCOPED_TRACE(testing::Message() << "closing line " << i + 1);
        EXPECT_GE(rowsBetweenLines(static_cast<int16_t>(textCentreX(upper.text) + upper.shift), upper.y, upper.text,
                                   static_cast<int16_t>(textCentreX(lower.text) + lower.shift), lower.y, lower.text),
                  2);
    }
}

// Each closing line, marks included, stands on the face of its panel
// (150, 95)-(490, 280), inside the frame's 11 pixels.
TEST_F(ColourScreen, EveryClosingLineStandsOnThePanelsFace) {
    for (int i = 0; i < ClosingLineCount; ++i) {
        const ClosingLine& line = closingLines[i];
        SCOPED_TRACE(testing::Message() << "closing line " << i + 1);
        clearView();
        setDrawColour(15);
        drawText(static_cast<int16_t>(textCentreX(line.text) + line.shift), line.y, line.text);
        int all = countColour(0, 0, 80, 639, 300, 15);
        EXPECT_GT(all, 0);
        EXPECT_EQ(countColour(0, 161, 106, 479, 269, 15), all);
    }
}
