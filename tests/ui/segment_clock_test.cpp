// Seven-segment digits and the clock, drawn into the graphics pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos.h"
#include "graph.h"
#include "host.h"
#include "ui/segment_clock.h"

namespace {

// Checks the segment characters and the running clock by reading pixels back and comparing them
// with masks built here, apart from the drawing code. The masks are sets of (column, row) pairs:
// digits are put together from segments, the colon comes from a drawn pattern, and expectCell
// compares one 12 by 17 cell with its mask. For the clock, a scripted host hands out the times and
// decides when a key is waiting, so a test fixes what runClock sees on each reading. Characters
// stand 16 pixels apart, which leaves a gap of 4 between cells.
constexpr int CellWidth = 12;
constexpr int CellHeight = 17;
// The clock tests make this the drawing colour before runClock and expect the digits in colour 0
// on it.
constexpr uint8_t Background = 7;

// ---- the shapes, as the expected side of the tests -------------------------

using Mask = std::set<std::pair<int, int>>;  // (column, row) in a cell

// A straight line of pixels, both ends included. With alongRow, `at` is the row and from..to are
// columns, so {true, 0, 2, 9} covers columns 2 to 9 of row 0; without it, `at` is the column and
// from..to are rows.
struct Run {
    bool alongRow;
    int at, from, to;
};

Mask segment(char s) {
    static const std::vector<std::pair<char, std::vector<Run>>> runs = {
        {'a', {{true, 0, 2, 9}, {true, 1, 3, 8}}},
        {'b', {{false, 11, 0, 7}, {false, 10, 1, 6}, {false, 9, 2, 5}}},
        {'c', {{false, 11, 9, 16}, {false, 10, 10, 15}, {false, 9, 11, 14}}},
        {'d', {{true, 15, 3, 8}, {true, 16, 2, 9}}},
        {'e', {{false, 0, 9, 16}, {false, 1, 10, 15}, {false, 2, 11, 14}}},
        {'f', {{false, 0, 0, 7}, {false, 1, 1, 6}, {false, 2, 2, 5}}},
        {'g', {{true, 7, 2, 9}, {true, 8, 1, 10}, {true, 9, 2, 9}}},
    };
    Mask m;
    for (const auto& [name, list] : runs) {
        if (name != s) continue;
        // The pair is (column, row) either way, so the running value goes first for a row and
        // second for a column.
        for (const Run& r : list)
            for (int v = r.from; v <= r.to; ++v) m.insert(r.alongRow ? std::pair{v, r.at} : std::pair{r.at, v});
    }
    return m;
}

Mask digitMask(char c) {
    static const char* lit[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                  "afgcd",  "afedcg", "abc",   "abcdefg", "abcdfg"};
    Mask m;
    // An empty mask makes expectCell demand paper in the whole cell, which is how characters
    // without a shape are tested.
    if (c < '0' || c > '9') return m;
    // The digit's value picks the string: '2' takes "abged", the segments without c and f. Pixels
    // that two segments share are kept once, as the mask is a set.
    for (const char* s = lit[c - '0']; *s; ++s) m.merge(segment(*s));
    return m;
}

Mask art(const std::vector<std::string>& rows) {
    Mask m;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            if (rows[r][c] == '#') m.insert({c, r});
    return m;
}

const std::vector<std::string> eightArt = {
    "#.########.#", "##.######.##", "###......###", "###......###", "###......###", "###......###",
    "##........##", "#.########.#", ".##########.", "#.########.#", "##........##", "###......###",
    "###......###", "###......###", "###......###", "##.######.##", "#.########.#",
};
const std::vector<std::string> colonArt = {
    "............", "............", "......#.....", ".....###....", "....#####...", ".....###....",
    "......#.....", "............", "............", "............", "......#.....", ".....###....",
    "....#####...", ".....###....", "......#.....", "............", "............",
};

Mask charMask(char c) { return c == ':' ? art(colonArt) : digitMask(c); }

// ---- a host with a scripted clock and one key -------------------------------

class ClockHost : public host::Host {
public:
    std::vector<host::LocalTime> times;  // one per reading; the last one stays
    std::size_t readings = 0;
    std::size_t keyAfterReadings = SIZE_MAX;  // the key is waiting once the time was read this often
    bool keyTaken = false;
    std::function<void(std::size_t)> onReading;  // called with the count, before the time is given

    // The key goes on waiting until readKey takes it, so a test can tell whether the clock
    // consumed it.
    bool keyWaiting() override { return !keyTaken && readings >= keyAfterReadings; }
    host::KeyStroke readKey() override {
        keyTaken = true;
        return {'m', 0x32};
    }
    // Returns at once, so the clock's waits cost the tests no real time.
    void waitMs(uint32_t) override {}
    host::LocalTime now() override {
        // Counted first, so onReading gets 1 at the first reading, and the time's index is the
        // count less one. Past the end, min holds the index on the last entry; `times` must have
        // at least one.
        ++readings;
        if (onReading) onReading(readings);
        return times[std::min(readings, times.size()) - 1];
    }
    void tone(uint32_t) override {}
};

host::LocalTime at(int h, int m, int s) {
    host::LocalTime t;
    t.hour = static_cast<uint8_t>(h);
    t.minute = static_cast<uint8_t>(m);
    t.second = static_cast<uint8_t>(s);
    return t;
}

class ClockTest : public ::testing::Test {
protected:
    static constexpr int16_t X = 260, Y = 10;

    void SetUp() override {
        auto h = std::make_unique<ClockHost>();
        fake = h.get();
        host::install(std::move(h));
        graph::setInstalledAdapter(graph::Adapter::Vga);
        int16_t driver = graph::VGA, mode = graph::VGAMed;
        graph::InitGraph(driver, mode, "");
        // A fatal failure here keeps the test body from running without graphics.
        ASSERT_EQ(graph::GraphResult(), 0);
        graph::SetActivePage(0);
        graph::SetVisualPage(0);
        graph::ClearViewPort();
    }
    void TearDown() override {
        graph::CloseGraph();
        host::uninstall();
    }

    static void fill(int x1, int y1, int x2, int y2, uint16_t colour) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) graph::PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    }

    // Every pixel of the cell at (x, y): in `ink` where the character is, `paper` elsewhere.
    static void expectCell(int x, int y, char c, uint8_t ink, uint8_t paper) {
        Mask m = charMask(c);
        for (int r = 0; r < CellHeight; ++r)
            for (int col = 0; col < CellWidth; ++col) {
                uint8_t want = m.count({col, r}) ? ink : paper;
                // A wrong pixel ends only this function, so expectClock still checks the remaining
                // cells.
                ASSERT_EQ(graph::GetPixel(static_cast<int16_t>(x + col), static_cast<int16_t>(y + r)), want)
                    << "'" << c << "' at column " << col << ", row " << r;
            }
    }

    // The whole clock area shows `time`, black on the background, and nothing else.
    static void expectClock(const std::string& time) {
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            expectCell(X + 16 * i, Y, time[static_cast<std::size_t>(i)], 0, Background);
        }
        // Eight cells have seven gaps, columns 12 to 15 after each cell but the last. The clock is
        // therefore 7 x 16 + 12 = 124 pixels wide.
        for (int i = 0; i < 7; ++i)
            for (int gap = CellWidth; gap < 16; ++gap)
                for (int r = 0; r < CellHeight; ++r)
                    ASSERT_EQ(graph::GetPixel(static_cast<int16_t>(X + 16 * i + gap), static_cast<int16_t>(Y + r)),
                              Background);
    }

    void runClockFrom(std::vector<host::LocalTime> times) {
        fake->times = std::move(times);
        // The key appears once the last scripted time has been read. With two times, the first
        // serves the first drawing and the second the update that follows.
        fake->keyAfterReadings = fake->times.size();
        graph::SetColor(Background);
        runClock(X, Y);
    }

    // Not owned: host::install takes the object, and this pointer lets the tests script it
    // afterwards.
    ClockHost* fake = nullptr;
};

// ---- shapes --------------------------------------------------------------

TEST_F(ClockTest, EightAndColonPixelForPixel) {
    graph::SetColor(9);
    drawSegmentChar('8', 20, 30);
    drawSegmentChar(':', 40, 30);
    expectCell(20, 30, '8', 9, 0);
    expectCell(40, 30, ':', 9, 0);
}

TEST_F(ClockTest, EveryDigitIsItsSegments) {
    graph::SetColor(15);
    drawSegmentText("0123456789:", 10, 50);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        expectCell(10 + 16 * i, 50, "0123456789:"[i], 15, 0);
    }
}

TEST_F(ClockTest, OtherCharactersLeaveTheirCellEmpty) {
    graph::SetColor(15);
    drawSegmentText("1x 1", 10, 50);
    expectCell(10, 50, '1', 15, 0);
    expectCell(26, 50, 'x', 15, 0);
    expectCell(42, 50, ' ', 15, 0);
    // The fourth character stands at 10 + 3 x 16 = 58, so the two empty cells still took up their
    // places.
    expectCell(58, 50, '1', 15, 0);
}

// ---- the clock -----------------------------------------------------------

TEST_F(ClockTest, DrawsTwoDigitsEachOverWhateverWasThere) {
    fill(X - 2, Y - 2, X + 125, Y + 18, 3);  // stray pixels, e.g. of an earlier call
    runClockFrom({at(9, 5, 7)});
    expectClock("09:05:07");
    // Only the clock's own area is cleared.
    EXPECT_EQ(graph::GetPixel(X - 1, Y), 3);
    // The clock covers columns X to X + 123 and rows Y to Y + 16; this pixel and the next two lie
    // just outside it.
    EXPECT_EQ(graph::GetPixel(X + 124, Y + 16), 3);
    EXPECT_EQ(graph::GetPixel(X, Y + 17), 3);
    EXPECT_EQ(graph::GetPixel(X, Y - 1), 3);
}

TEST_F(ClockTest, KeepsTheTimeCurrent) {
    struct Case {
        host::LocalTime from, to;
        const char* shown;
    };
    // The last case jumps 61 seconds, so hour, minute and second all change in one update.
    const std::vector<Case> cases = {
        {at(12, 34, 56), at(12, 34, 57), "12:34:57"},
        {at(12, 34, 59), at(12, 35, 0), "12:35:00"},
        {at(23, 59, 59), at(0, 0, 0), "00:00:00"},
        {at(9, 59, 9), at(10, 0, 10), "10:00:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        graph::ClearViewPort();
        // runClockFrom does not reset the count. With 2 left over from the case before, the first
        // reading would be number 3: it would give the later time at once, with the key already
        // waiting.
        fake->readings = 0;
        fake->keyTaken = false;
        runClockFrom({c.from, c.to});
        expectClock(c.shown);
    }
}

// Paints a marker over the clock right after its first drawing; a cell the
// clock then redraws loses the marker where the old and new digits are.
TEST_F(ClockTest, RedrawsOnlyTheCellsThatChange) {
    constexpr uint8_t Marker = 5;
    struct Case {
        host::LocalTime from, to;
        std::string before, after;
        std::set<int> redrawn;
    };
    // A new minute redraws both of its digits: from 34 to 35, cell 3 is in the set although its
    // '3' stays. Seconds going from 56 to 57 redraw the unit alone. Cells 2 and 5, the colons, are
    // in no set.
    const std::vector<Case> cases = {
        {at(12, 34, 56), at(12, 34, 57), "12:34:56", "12:34:57", {7}},
        {at(12, 34, 59), at(12, 35, 0), "12:34:59", "12:35:00", {3, 4, 6, 7}},
        {at(23, 59, 59), at(0, 0, 0), "23:59:59", "00:00:00", {0, 1, 3, 4, 6, 7}},
        {at(8, 15, 30), at(8, 15, 30), "08:15:30", "08:15:30", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        graph::ClearViewPort();
        fake->readings = 0;
        fake->keyTaken = false;
        // The second reading comes after the first drawing and before the clock learns the new
        // time, so the marker covers the old digits just ahead of the update.
        fake->onReading = [](std::size_t n) {
            if (n == 2) fill(X, Y, X + 123, Y + 16, Marker);
        };
        runClockFrom({c.from, c.to});
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            Mask now = charMask(c.after[static_cast<std::size_t>(i)]);
            Mask old = charMask(c.before[static_cast<std::size_t>(i)]);
            bool redrawn = c.redrawn.count(i) != 0;
            for (int r = 0; r < CellHeight; ++r)
                for (int col = 0; col < CellWidth; ++col) {
                    uint8_t want = Marker;
                    // The new digit is tested first because pixels shared by both digits must end
                    // in 0. When 6 becomes 7 in cell 7, segment b turns 0, segment e turns
                    // Background, and pixels in neither digit keep the marker.
                    if (redrawn && now.count({col, r})) want = 0;
                    else if (redrawn && old.count({col, r})) want = Background;
                    ASSERT_EQ(graph::GetPixel(static_cast<int16_t>(X + 16 * i + col), static_cast<int16_t>(Y + r)),
                              want)
                        << "column " << col << ", row " << r;
                }
        }
    }
}

TEST_F(ClockTest, KeyAlreadyWaitingMakesOnePassAndStaysWaiting) {
    fake->times = {at(9, 5, 7), at(9, 5, 8), at(9, 5, 9)};
    // The key is waiting before the clock starts, yet one update must still run: 09:05:07 is
    // drawn, then 09:05:08, and the third time is not read.
    fake->keyAfterReadings = 0;
    graph::SetColor(Background);
    runClock(X, Y);
    EXPECT_EQ(fake->readings, 2u) << "one reading for the first drawing, one for the single pass";
    expectClock("09:05:08");
    EXPECT_EQ(graph::GetColor(), Background);
    ASSERT_TRUE(dos::keyPressed());
    EXPECT_EQ(dos::readKey(), 'm');
}

TEST_F(ClockTest, LeavesTheBackgroundAsColourAndFill) {
    runClockFrom({at(1, 2, 3), at(1, 2, 4)});
    EXPECT_EQ(graph::GetColor(), Background);
    // Bar paints with the fill colour, not the drawing colour, so this checks the second setting
    // separately.
    graph::Bar(0, 200, 3, 203);
    EXPECT_EQ(graph::GetPixel(1, 201), Background);
}

}  // namespace
