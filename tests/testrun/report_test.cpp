#include <gtest/gtest.h>

#include <vector>

#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "testfile/questions.h"
#include "testrun/report.h"
#include "ui/charset.h"
#include "ui/font.h"

namespace {

// A Thai text in a field of the case tables.
template <std::size_t N>
FixedString<60> text(const FixedString<N>& t) {
    return FixedString<60>(t.view());
}

}  // namespace

TEST(Scoring, PercentageAndBand) {
    struct Case {
        int16_t count, right, percentage, band;
    } cases[] = {
        {10, 0, 0, 5},   {10, 10, 100, 1}, {10, 9, 90, 1}, {10, 8, 80, 2}, {10, 7, 70, 3}, {10, 6, 60, 4},
        {17, 10, 59, 5}, {3, 1, 33, 5},    {3, 2, 67, 4},  {8, 5, 63, 4},  {8, 7, 88, 2},  {40, 3, 8, 5},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " of " << c.count);
        int16_t p = percentageOf(c.count, c.right);
        EXPECT_EQ(p, c.percentage);
        EXPECT_EQ(gradeBand(p), c.band);
    }
}

TEST(Scoring, EveryPossibleAttemptRoundsHalvesUp) {
    // right / count * 100 to the nearest whole number, halves up, by exact integers.
    for (int count = 1; count <= MaxQuestions; ++count)
        for (int right = 0; right <= count; ++right) {
            int exact = (200 * right + count) / (2 * count);
            ASSERT_EQ(percentageOf(static_cast<int16_t>(count), static_cast<int16_t>(right)), exact)
                << right << " of " << count;
        }
}

TEST(Scoring, BandEdges) {
    struct Case {
        int16_t percentage, band;
    } cases[] = {{100, 1}, {90, 1}, {89, 2}, {80, 2}, {79, 3}, {70, 3}, {69, 4}, {60, 4}, {59, 5}, {0, 5}};
    for (auto c : cases) EXPECT_EQ(gradeBand(c.percentage), c.band) << c.percentage;
}

TEST(Scoring, RightAnswersAmongTheLoadedQuestions) {
    // [0] is never a question; entries past the count belong to an earlier load.
    const int16_t keys[] = {1, 2, 3, NoKey, 5, 1, 4};
    const int16_t chosen[] = {1, 2, 1, 0, 5, 0, 4};
    EXPECT_EQ(scoreAttempt(chosen, keys, 5), 2);  // 1 and 4; unanswered 3 and the key-less 3 are wrong
    EXPECT_EQ(scoreAttempt(chosen, keys, 6), 3);
    const int16_t none[] = {0, 0, 0, 0, 0, 0, 0};
    const int16_t noKeys[] = {0, NoKey, NoKey, NoKey, NoKey, NoKey, NoKey};
    EXPECT_EQ(scoreAttempt(none, noKeys, 6), 0);
    EXPECT_EQ(scoreAttempt(none, keys, 6), 0);
    const int16_t everyAnswer[] = {0, 1, 2, 3, 4, 5, 5};
    EXPECT_EQ(scoreAttempt(everyAnswer, noKeys, 6), 0);  // no choice matches a key line that named none
}

TEST(TimeText, SecondsUpToAMinuteThenMinutesAndSeconds) {
    struct Case {
        double t;
        FixedString<60> time;
        bool minutes;
    } cases[] = {
        {0, text(thai("0 วินาที")), false},          {45, text(thai("45 วินาที")), false},
        {60, text(thai("60 วินาที")), false},        {61, text(thai("1 นาที 1 วินาที")), true},
        {90, text(thai("1 นาที 30 วินาที")), true},   {119, text(thai("1 นาที 59 วินาที")), true},
        {3600, text(thai("60 นาที 0 วินาที")), true}, {86399, text(thai("1439 นาที 59 วินาที")), true},
    };
    for (const auto& c : cases) {
        ElapsedText e = formatElapsed(c.t);
        EXPECT_EQ(e.text, c.time.view()) << c.t;
        EXPECT_EQ(e.minutes, c.minutes) << c.t;
    }
}

TEST(TimeText, AnAttemptAcrossMidnightCountsTheTimeSpent) {
    struct Case {
        double start, end, t;
    } cases[] = {
        {32707, 32752, 45},  // 09:05:07 to 09:05:52
        {86390, 20, 30},     // 23:59:50 to 00:00:20
        {86340, 90, 150},    // 23:59:00 to 00:01:30
        {0, 86399, 86399},   // the whole day, no crossing
        {500, 500, 0},
    };
    for (auto c : cases) EXPECT_EQ(elapsedSeconds(c.start, c.end), c.t) << c.start << " to " << c.end;
    EXPECT_EQ(formatElapsed(elapsedSeconds(86340, 90)).text, thai("2 นาที 30 วินาที").view());
}

class TimeOfDay : public ::testing::Test {
protected:
    FakeHost& host = installFakeHost();
    void TearDown() override { removeFakeHost(); }
};

TEST_F(TimeOfDay, WholeSecondsSinceMidnight) {
    host.start = {2024, 3, 5, 2, 9, 5, 7, 0};
    host.clockMs = 990;  // 09:05:07.99: the hundredths are dropped
    EXPECT_EQ(readTimeOfDay(), 9 * 3600 + 5 * 60 + 7);
    host.clockMs = 1000;
    EXPECT_EQ(readTimeOfDay(), 9 * 3600 + 5 * 60 + 8);
    host.start = {2024, 3, 5, 2, 23, 59, 59, 0};
    host.clockMs = 0;
    EXPECT_EQ(readTimeOfDay(), 86399);
}

// The report drawn on either adapter, its texts compared with the same texts
// drawn alone: the pixels of the text colour in a region must be the same.
class ReportScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { startTestGraphics(GetParam()); }

    static std::vector<uint8_t> region(int x1, int y1, int x2, int y2, uint8_t colour) {
        std::vector<uint8_t> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(layoutPixel(0, x, y) == colour);
        return v;
    }
    static uint8_t shown(uint8_t colour) { return monochrome && colour != 0 ? 15 : colour; }
};

TEST_P(ReportScreen, ShowsTheCountsThePercentageAndTheBand) {
    struct Case {
        int16_t count, right;
        bool minutes;
        FixedString<60> time;
        FixedString<60> counts, timeLine, percentage;
        int band;
    } cases[] = {
        {10, 8, false, text(thai("45 วินาที")), text(thai("ข้อสอบ 10 ข้อ ตอบถูก 8 ข้อ")), text(thai("ใช้เวลาทั้งสิ้น 45 วินาที")),
         "80", 2},
        {8, 5, true, text(thai("1 นาที 30 วินาที")), text(thai("ข้อสอบ 8 ข้อ ตอบถูก 5 ข้อ")),
         text(thai("ใช้เวลา 1 นาที 30 วินาที")), "63", 4},
        {50, 50, true, text(thai("60 นาที 0 วินาที")), text(thai("ข้อสอบ 50 ข้อ ตอบถูก 50 ข้อ")),
         text(thai("ใช้เวลา 60 นาที 0 วินาที")), "100", 1},
        {17, 10, false, text(thai("60 วินาที")), text(thai("ข้อสอบ 17 ข้อ ตอบถูก 10 ข้อ")), text(thai("ใช้เวลาทั้งสิ้น 60 วินาที")),
         "59", 5},
    };
    const uint8_t ink = shown(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " of " << c.count);
        showGradeReport(c.count, c.right, c.minutes, c.time);
        // Left box (inside its rectangle) and the values at x 470 of the right box.
        auto left = region(104, 54, 315, 102, ink);
        auto values = region(466, 54, 536, 102, ink);
        clearView();
        setDrawColour(5);
        drawText(120, 62, c.counts);
        drawText(120, 88, c.timeLine);
        drawText(470, 62, c.percentage);
        drawText(470, 88, gradeWords[c.band]);
        EXPECT_EQ(left, region(104, 54, 315, 102, ink));
        EXPECT_EQ(values, region(466, 54, 536, 102, ink));
        clearView();
    }
}

TEST_P(ReportScreen, BandTableListsEveryGradeWord) {
    showGradeReport(3, 1, false, thai("5 วินาที"));
    auto table = region(466, 128, 536, 236, shown(4));
    clearView();
    setDrawColour(4);
    for (int b = 1; b <= GradeBands; ++b) drawText(470, static_cast<int16_t>(120 + 20 * b), gradeWords[b]);
    EXPECT_EQ(table, region(466, 128, 536, 236, shown(4)));
}

// A raised mark (a tone over an upper vowel or a sara am) reaches nearly 20
// rows up: the band table's rows stand 20 rows apart, so the wording must keep
// each row's marks clear of the row above.
TEST_P(ReportScreen, NoRowOfTheBandTableRunsIntoTheRowAbove) {
    for (int b = 2; b <= GradeBands; ++b) {
        SCOPED_TRACE(testing::Message() << "band " << b);
        auto above = static_cast<int16_t>(120 + 20 * (b - 1)), y = static_cast<int16_t>(120 + 20 * b);
        EXPECT_GE(rowsBetweenLines(120, above, bandLabels[b - 1], 120, y, bandLabels[b]), 2);
        EXPECT_GE(rowsBetweenLines(470, above, gradeWords[b - 1], 470, y, gradeWords[b]), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, ReportScreen, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });
