/*
 * Checks how a question's text lines become a screen to answer on: which label style its options
 * call for, how many options it has, and how keys move the highlight between the answer places.
 * The first tests call these rules directly on records built in memory. The rest run showQuestion
 * against a fake host that supplies the keys, then read the result back from the drawn pixels and
 * from chosenAnswers. The fixture must start graphics and lend a work buffer before a question is
 * shown, and each screen test runs on both adapters.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "graph.h"
#include "shell/shell.h"
#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "testfile/questions.h"
#include "testrun/attempt.h"
#include "testrun/question_screen.h"
#include "ui/charset.h"

namespace {

QuestionRecord recordOf(std::initializer_list<TextView> lines) {
    QuestionRecord r;
    int k = 1;
    for (TextView line : lines) r.lines[k++].assign(line);
    return r;
}

}  // namespace

TEST(LabelStyle, FirstLetterMarkedOptionDecides) {
    constexpr auto ko = thai("ก. หนึ่ง");
    constexpr auto kho = thai("ข. สอง");
    // This letter has code 164 in the font, between the labels 163 and 165. It shows that the Thai
    // markers are no unbroken range: a test for 161 to 166 would take it for an option.
    constexpr auto khoRakhang = thai("ฆ. ไม่ใช่ตัวเลือก");
    struct Case {
        const char* name;
        QuestionRecord record;
        LabelStyle style;
    } cases[] = {
        {"upper", recordOf({"Q", "A. one", "B. two", "C. three"}), LabelStyle::UpperCase},
        {"lower", recordOf({"Q", "a. one", "b. two", "c. three"}), LabelStyle::LowerCase},
        {"national", recordOf({"Q", ko, kho}), LabelStyle::National},
        {"digits", recordOf({"Q", "1. one", "2. two", "3. three"}), LabelStyle::Digits},
        {"digits do not stop the scan", recordOf({"Q", "1. one", "2. two", "C. three"}), LabelStyle::UpperCase},
        {"the first letter line wins", recordOf({"Q", "text", "b. two", "A. one"}), LabelStyle::LowerCase},
        {"national before upper", recordOf({"Q", ko, "B. two"}), LabelStyle::National},
        {"line 1 is not scanned", recordOf({"A. question", "1. one", "2. two"}), LabelStyle::Digits},
        {"a blank before the marker", recordOf({"Q", " A. one", " B. two"}), LabelStyle::Digits},
        {"no point", recordOf({"Q", "A) one", "B: two"}), LabelStyle::Digits},
        {"F is no marker", recordOf({"Q", "F. one", "f. two"}), LabelStyle::Digits},
        {"164 is no marker", recordOf({"Q", khoRakhang}), LabelStyle::Digits},
        {"line 9 counts", recordOf({"Q", "", "", "", "", "", "", "", "E. five"}), LabelStyle::UpperCase},
        {"no options", recordOf({"Q", "just text"}), LabelStyle::Digits},
    };
    for (const auto& c : cases) EXPECT_EQ(labelStyleOf(c.record), c.style) << c.name;
}

TEST(LabelStyle, RowsForThreeToFiveAnswers) {
    // Each label stands in five columns, with two blanks before the first and four between
    // neighbours, so a row for n answers is 5n - 2 characters long: 13 for three, 18 for four, 23
    // for five.
    EXPECT_EQ(labelRow(LabelStyle::UpperCase, 3), TextView("  A    B    C"));
    EXPECT_EQ(labelRow(LabelStyle::LowerCase, 4), TextView("  a    b    c    d"));
    EXPECT_EQ(labelRow(LabelStyle::Digits, 5), TextView("  1    2    3    4    5"));
    const uint8_t national[] = {' ', ' ', 161, ' ', ' ', ' ', ' ', 162, ' ', ' ', ' ', ' ',
                                163, ' ', ' ', ' ', ' ', 165, ' ', ' ', ' ', ' ', 166};
    EXPECT_EQ(labelRow(LabelStyle::National, 5), TextView(national, 23));
    // The row for four answers is the start of the row for five: its 18 bytes end just after 165.
    EXPECT_EQ(labelRow(LabelStyle::National, 4), TextView(national, 18));
    for (int16_t n : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{6}, int16_t{8}})
        EXPECT_TRUE(labelRow(LabelStyle::UpperCase, n).empty()) << n;
}

TEST(Options, CountedAmongLinesTwoToNine) {
    EXPECT_EQ(optionCount(recordOf({"1. not counted", "1. a", "x", "2. b", "3. c"})), 3);
    // The count is not cut at five and does not ask for one label style: five capitals and three
    // small letters make 8. Callers must handle counts above MaxAnswers themselves.
    EXPECT_EQ(optionCount(recordOf({"Q", "A. a", "B. b", "C. c", "D. d", "E. e", "a. f", "b. g", "c. h"})), 8);
    EXPECT_EQ(optionCount(recordOf({"Q", " A. a", "A", "A.", ".A"})), 1);  // "A." alone is one
}

// The question screen in-process: keys from the fake host, the highlight
// read back from the page.
class QuestionScreen : public ::testing::TestWithParam<bool> {
protected:
    // Installed while the fixture is constructed, so the host is in place before SetUp starts the
    // graphics.
    FakeHost& host = installFakeHost();
    std::vector<uint8_t> strip;

    void SetUp() override {
        startTestGraphics(GetParam());
        // The size depends on the screen width, so graphics must already be running. workImage
        // then points into the vector, which must not be resized while a test runs.
        strip.resize(graph::ImageSize(0, 0, graph::GetMaxX(), 90));
        workImage = strip.data();
    }
    void TearDown() override {
        // The global pointer is cleared before the vector it points into is destroyed with the
        // fixture.
        workImage = nullptr;
        removeFakeHost();
    }

    // A highlight is the place's rectangle shown inverted: mostly white,
    // where the unhighlighted place is mostly black.
    static bool highlighted(int a) {
        // Both edges belong to the rectangle, hence the + 1 in each direction. More than half of
        // this area must be white (15), so label strokes inside the place do not upset the result.
        int area = (answerMarkRight[a] - answerMarkLeft[a] + 1) * (HighlightBottom - HighlightTop + 1);
        return countColour(0, answerMarkLeft[a], HighlightTop, answerMarkRight[a], HighlightBottom, 15) * 2 > area;
    }
    // Returns the highlighted place, where 0 is the place for no answer. The results -1 (none) and
    // -2 (several) can equal no expected answer, so either one fails the comparison.
    static int shownHighlight() {
        int found = -1;
        for (int a = 0; a <= MaxAnswers; ++a)
            if (highlighted(a)) {
                if (found >= 0) return -2;  // more than one
                found = a;
            }
        return found;
    }
};

// Each key is a character and a scan code. Cursor and paging keys have character 0, so the scan
// code alone tells them apart.
constexpr std::pair<uint8_t, uint8_t> Left{0, 0x4B}, Right{0, 0x4D}, Enter{13, 0x1C}, PgDn{0, 0x51}, PgUp{0, 0x49},
    Home{0, 0x47}, End{0, 0x4F}, CtrlC{3, 0x2E}, Esc{27, 0x01}, Up{0, 0x48}, LetterX{'x', 0x2D};

TEST_P(QuestionScreen, CursorMovesEndsAndIsStored) {
    QuestionRecord three = recordOf({"Q", "A. a", "B. b", "C. c"});
    QuestionRecord four = recordOf({"Q", "", "1. a", "2. b", "3. c", "4. d"});
    QuestionRecord five = recordOf({"Q", "a. a", "b. b", "c. c", "d. d", "e. e"});
    // Seven options against five places: the cursor must wrap at 5, not at 7. From 5, Right gives
    // 1; from 0, Left gives 5.
    QuestionRecord seven = recordOf({"Q", "A. a", "B. b", "C. c", "D. d", "E. e", "a. f", "b. g"});
    QuestionRecord none = recordOf({"Q", "no options here"});
    struct Case {
        const char* name;
        const QuestionRecord* record;
        int16_t stored;
        std::vector<std::pair<uint8_t, uint8_t>> keys;
        int16_t answer;
        QuestionAction action;
    } cases[] = {
        {"Enter without moving keeps no answer", &four, 0, {Enter}, 0, NextQuestion},
        {"Right from none goes to box 1", &four, 0, {Right, Enter}, 1, NextQuestion},
        {"Left from none goes to the last box", &four, 0, {Left, PgDn}, 4, NextQuestion},
        {"Right on the last box wraps to 1", &three, 3, {Right, Home}, 1, FirstQuestion},
        {"Left on box 1 wraps to the last", &five, 1, {Left, End}, 5, LastQuestion},
        {"starts at the stored answer", &five, 3, {Right, Right, PgUp}, 5, PreviousQuestion},
        {"Ctrl-C stores the answer too", &three, 0, {Right, Right, CtrlC}, 2, LeaveTest},
        {"other keys are ignored", &four, 2, {LetterX, Esc, Up, Right}, 3, StayOnQuestion},
        {"more than five options: Right stays within 5", &seven, 5, {Right, Enter}, 1, NextQuestion},
        {"more than five options: Left wraps to 5", &seven, 0, {Left, Enter}, 5, NextQuestion},
        {"no options: Right takes box 1's place", &none, 0, {Right, Enter}, 1, NextQuestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The highlight of the case before would otherwise still be on the page and could be
        // counted by shownHighlight. Unread keys are dropped for the same reason.
        clearView();
        host.keys.clear();
        for (auto [ch, scan] : c.keys) host.press(ch, scan);
        // "Other keys" ends by running out of keys, with the highlight where it was.
        bool endsByRunningOut = c.action == StayOnQuestion;
        if (!endsByRunningOut) {
            chosenAnswers[7] = c.stored;
            setDrawColour(14);
            EXPECT_EQ(showQuestion(*c.record, 7), c.action);
            EXPECT_EQ(chosenAnswers[7], c.answer);
        } else {
            chosenAnswers[7] = c.stored;
            setDrawColour(14);
            // Traced: from 2 the keys x, Esc and Up change nothing and Right moves to 3. The next
            // read finds no key and throws, so the page shows 3 while the stored answer is still
            // 2.
            EXPECT_THROW(showQuestion(*c.record, 7), KeysRanOut);
            EXPECT_EQ(chosenAnswers[7], c.stored);  // stored only when the question is left
        }
        EXPECT_EQ(shownHighlight(), c.answer);
    }
}

TEST_P(QuestionScreen, OpensWithTheHighlightOfTheStoredAnswer) {
    QuestionRecord four = recordOf({"Q", "A. a", "B. b", "C. c", "D. d"});
    for (int16_t stored = 0; stored <= 4; ++stored) {
        clearView();
        int seen = -1;
        // Looks at the page when the screen asks for its key, which catches the opening state
        // before Enter can act.
        host.onRead = [&] { seen = shownHighlight(); };
        host.press(13, 0x1C);
        chosenAnswers[3] = stored;
        setDrawColour(14);
        showQuestion(four, 3);
        EXPECT_EQ(seen, stored);
    }
    // The hook refers to a variable of the loop body that no longer exists here, so it must not
    // run again.
    host.onRead = nullptr;
}

TEST_P(QuestionScreen, BoxesOnlyForThreeToFiveOptions) {
    const uint8_t ink = monochrome ? 15 : 14;
    // Entry 0 is a filler that lets the box number serve as index. The boxes stand 42 apart.
    const int16_t boxLeft[] = {0, 130, 172, 214, 256, 298};
    QuestionRecord records[] = {
        recordOf({"Q", "A. a", "B. b"}),
        recordOf({"Q", "A. a", "B. b", "C. c"}),
        recordOf({"Q", "A. a", "B. b", "C. c", "D. d"}),
        recordOf({"Q", "A. a", "B. b", "C. c", "D. d", "E. e"}),
        recordOf({"Q", "A. a", "B. b", "C. c", "D. d", "E. e", "a. f"}),
    };
    for (const auto& r : records) {
        int16_t n = optionCount(r);
        SCOPED_TRACE(n);
        clearView();
        host.press(13, 0x1C);
        setDrawColour(14);
        chosenAnswers[1] = 0;
        showQuestion(r, 1);
        for (int b = 1; b <= 5; ++b) {
            // With four options boxes 1 to 4 are drawn and 5 is not; with two or six, no box is
            // drawn.
            bool drawn = n >= 3 && n <= 5 && b <= n;
            // The box's left edge at the height of the label row's middle.
            EXPECT_EQ(layoutPixel(0, boxLeft[b], 304) == ink, drawn) << "box " << b;
            EXPECT_EQ(layoutPixel(0, boxLeft[b] + 40, 313) == ink, drawn) << "box " << b;
        }
    }
}

TEST_P(QuestionScreen, OptionLinesStandIndented) {
    // Line 3 is an option (drawn at x 42); line 4 has a blank before its marker (x 18).
    QuestionRecord r = recordOf({"Q", "", "A. a", " B. b", "C. c"});
    const uint8_t ink = monochrome ? 15 : 14;
    host.press(13, 0x1C);
    setDrawColour(14);
    chosenAnswers[1] = 0;
    showQuestion(r, 1);
    // Nothing of line 3 left of x 42; line 4's blank cell is 18..25 and its "B" begins at 26.
    EXPECT_EQ(countColour(0, 10, 101, 41, 120, ink), 0);
    // Ink must be found here, or the empty strip checked above would prove nothing: a line that
    // was not drawn would pass too.
    EXPECT_GT(countColour(0, 42, 101, 49, 120, ink), 0);
    EXPECT_GT(countColour(0, 26, 129, 33, 148, ink), 0);
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, QuestionScreen, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });
