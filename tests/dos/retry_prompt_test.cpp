// The Retry/Abort box: what a recorded critical error shows and which keys answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choice/choice_host.h"
#include "dos/critical_error.h"
#include "dos/retry_prompt.h"
#include "graph.h"
#include "support/graph_fixture.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

class RetryPrompt : public ::testing::TestWithParam<bool> {
protected:
    // Borrowed: the installed host owns the object, so the pointer is dead once TearDown has
    // removed the host.
    ChoiceHost* keys = nullptr;
    void SetUp() override {
        keys = &installChoiceHost();
        startTestGraphics(GetParam());
        // A fresh record before the handler goes in, so that no error from an earlier test counts
        // as pending.
        criticalError = {};
        installCriticalErrorHandler();
    }
    void TearDown() override { removeFakeHost(); }

    // The box's face above the keys, inside every frame ring.
    static constexpr int Left = 177, Right = 463, Top = 89, Bottom = 170;

    // The face with the given texts on it, as the box must show it.
    struct Line {
        // A view, not a copy: the codes must outlive the call to face().
        TextView text;
        int16_t y;
        uint8_t colour;
    };
    // Builds the expected pixels by drawing the texts on a cleared view with the program's own
    // drawText and reading the area back row by row, in the order shownFace() uses. It wipes
    // whatever is on screen, so shownFace() must be called first.
    static std::vector<uint8_t> face(const std::vector<Line>& lines) {
        clearView();
        for (const Line& l : lines) {
            setDrawColour(l.colour);
            // Centred by cells rather than codes, because a text with stacking marks has more
            // codes than cells.
            drawText(centreX(static_cast<int16_t>(charset::cellCount(l.text))), l.y, l.text);
        }
        std::vector<uint8_t> v;
        uint8_t faceColour = monochrome ? 0 : 6;
        for (int y = Top; y <= Bottom; ++y)
            for (int x = Left; x <= Right; ++x) {
                // Colour 0 here is the cleared background; in the real box that pixel is the
                // panel's face, colour 6 or, on the monochrome adapter, 0.
                uint8_t c = layoutPixel(0, x, y);
                v.push_back(c != 0 ? c : faceColour);
            }
        return v;
    }
    static std::vector<uint8_t> shownFace() {
        std::vector<uint8_t> v;
        for (int y = Top; y <= Bottom; ++y)
            for (int x = Left; x <= Right; ++x) v.push_back(layoutPixel(0, x, y));
        return v;
    }
};

FixedString<40> driveLineFor(char letter) {
    FixedString<40> t(driveLineText);
    t.push(static_cast<uint8_t>(letter));
    return t;
}

// Every pixel of the glyph at the pen has the colour.
bool glyphShown(uint8_t code, int x, int y, uint8_t colour) {
    font::GlyphPixels g = font::glyphPixels(code);
    // A code without pixels fails here; otherwise the loop would have nothing to compare and
    // report the glyph as shown.
    if (g.count == 0) return false;
    for (int i = 0; i < g.count; ++i)
        if (layoutPixel(0, x + g.at[i].x, y + g.at[i].y) != colour) return false;
    return true;
}

}  // namespace

TEST(CriticalErrorMessages, OnePerCodeAtItsWidthAndOneForTheRest) {
    // Indexed by error code: code 0 takes 21 cells, code 13 takes 25.
    const int cells[14] = {21, 16, 18, 10, 17, 27, 29, 17, 15, 31, 13, 12, 21, 25};
    for (int code = 0; code <= 13; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(charset::cellCount(criticalErrorMessage(static_cast<uint8_t>(code))), cells[code]);
        // Comparing with the lower codes covers every pair once.
        for (int other = 0; other < code; ++other)
            EXPECT_FALSE(criticalErrorMessage(static_cast<uint8_t>(code)) ==
                         criticalErrorMessage(static_cast<uint8_t>(other)));
    }
    // Past 13 the message is that of code 9; 14 is the first such code and 255 the largest a
    // uint8_t holds.
    for (int code : {14, 15, 100, 255})
        EXPECT_EQ(criticalErrorMessage(static_cast<uint8_t>(code)), criticalErrorMessage(9));
    std::string crc(reinterpret_cast<const char*>(criticalErrorMessage(4).codes), criticalErrorMessage(4).length);
    // Trailing blanks go first, so that the last three characters are the end of the wording and
    // not padding.
    crc.erase(crc.find_last_not_of(' ') + 1);
    EXPECT_EQ(crc.substr(crc.size() - 3), "CRC");
    std::string fat(reinterpret_cast<const char*>(criticalErrorMessage(13).codes), 22);
    EXPECT_EQ(fat, "file allocation table ");
    EXPECT_EQ(charset::cellCount(driveLineText), 19);
    // The drive letter is pushed straight after this blank.
    EXPECT_EQ(driveLineText[driveLineText.length - 1], ' ');
    EXPECT_EQ(charset::cellCount(otherErrorLine), 27);
    EXPECT_EQ(charset::cellCount(retryQuestion), 29);
}

TEST_P(RetryPrompt, ShowsTheRecordedError) {
    // The drive number counts from A: 0 gives A, 25 gives Z. Bit 7 of the flags decides the form
    // of the box: 0x1A leaves it clear and names the drive, while 0x80 and 0xFF set it and no
    // letter is shown.
    struct Case {
        uint8_t code, drive, flags;
        char letter;  // 0: no drive line
    } cases[] = {
        {0, 1, 0x00, 'B'},   // write-protected disk on B
        {2, 0, 0x00, 'A'},   // drive A not ready
        {12, 2, 0x1A, 'C'},  // general failure while writing
        {13, 3, 0x00, 'D'},   {9, 2, 0x00, 'C'}, {14, 2, 0x00, 'C'},
        {200, 25, 0x00, 'Z'}, {0, 1, 0x80, 0},  // bit 7: not a disk error
        {12, 0, 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " flags " << int(c.flags));
        // Screen and record start anew for every case, so a box left by the previous one cannot
        // satisfy the comparison.
        clearView();
        criticalError = {};
        installCriticalErrorHandler();
        dos::internal::raiseCriticalError(c.code, c.drive, c.flags);
        ASSERT_TRUE(criticalError.occurred);
        keys->sounded.clear();
        // The key is queued before the call, since the box waits for an answer and the test host
        // throws KeysRanOut when it has none left.
        keys->key('r');
        EXPECT_EQ(askRetryOrAbort(), 'R');
        // Taken before face() clears the view.
        std::vector<uint8_t> shown = shownFace();
        std::vector<Line> expected;
        if (c.letter != 0) {
            // A named local, because the Line below keeps a view into its codes.
            FixedString<40> drive = driveLineFor(c.letter);
            expected = {{drive, 100, 15}, {criticalErrorMessage(c.code), 125, 11}, {retryQuestion, 150, 14}};
            EXPECT_EQ(criticalError.driveLetter, c.letter);
            EXPECT_EQ(criticalError.kind, 0);
            EXPECT_EQ(shown, face(expected));
        } else {
            // Without a drive there is one message line at y 120 instead of two at 100 and 125;
            // the question stays at 150.
            expected = {{otherErrorLine, 120, 15}, {retryQuestion, 150, 14}};
            EXPECT_EQ(criticalError.driveLetter, ' ');
            EXPECT_EQ(criticalError.kind, 1);
            EXPECT_EQ(shown, face(expected));
        }
        // Exactly one tone: the attention signal on opening, and no rejection for the accepted
        // key.
        EXPECT_EQ(keys->sounded, std::vector<uint32_t>{AttentionHz});
    }
}

TEST_P(RetryPrompt, RAndAKeysOnTheAdapter) {
    dos::internal::raiseCriticalError(2, 0, 0);
    keys->key('A');
    EXPECT_EQ(askRetryOrAbort(), 'A');
    // "  R  " and "  A  ": white on the button, black on the raised panel.
    uint8_t label = monochrome ? 15 : 0;
    int dy = monochrome ? -2 : 0;  // the button's label stands at y1 + 3
    EXPECT_TRUE(glyphShown('R', 251, 180 + dy, label));
    EXPECT_TRUE(glyphShown('A', 251, 210 + dy, label));
    // The action texts beside them, in colour 1 (white on the monochrome adapter).
    uint8_t action = monochrome ? 15 : 1;
    // More than 20 pixels of the action colour show that a text is there without fixing its
    // wording. The second strip lies 30 pixels lower, as the A label does below the R label.
    EXPECT_GT(countColour(0, 283, 176, 460, 196, action), 20);
    EXPECT_GT(countColour(0, 283, 206, 460, 226, action), 20);
    EXPECT_EQ(layoutPixel(0, 240, 199), monochrome ? 0 : 8);  // a raised panel's dark edge on colour
}

TEST_P(RetryPrompt, OnlyRAndAInEitherCaseAnswer) {
    // Extended keys arrive with character 0 and a scan code. Ins has scan code 0x52, the code of
    // 'R', and F7 has 0x41, that of 'A', so a box that took scan codes for characters would answer
    // to them.
    const std::vector<host::KeyStroke> ignored = {
        {27, 1},         {13, 0x1C},       {'5', 6},      {'0', 0x0B},
        {0, scan::Left}, {0, scan::Right}, {0, scan::Up}, {0, scan::Ins},  // its scan code is "R"
        {0, scan::F7},                                                     // and this one's "A"
        {'x', 0x2D},     {' ', 0x39},      {'y', 0x15},   {'n', 0x31},
    };
    struct Case {
        char key, answer;
    } cases[] = {{'r', 'R'}, {'R', 'R'}, {'a', 'A'}, {'A', 'A'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Raised again for every case, because answering clears the pending error and the next
        // call would return a blank without a box.
        dos::internal::raiseCriticalError(0, 1, 0);
        for (auto k : ignored) keys->press(k.ch, k.scan);
        keys->key(c.key);
        keys->sounded.clear();
        EXPECT_EQ(askRetryOrAbort(), c.answer);
        // An empty queue shows that the ignored keys were read and passed over before the answer
        // was taken.
        EXPECT_TRUE(keys->keys.empty());
        EXPECT_EQ(keys->count(RejectionHz), 0);
        EXPECT_EQ(criticalError.answer, c.answer);
    }
    // Without R or A the box keeps waiting.
    dos::internal::raiseCriticalError(0, 1, 0);
    for (auto k : ignored) keys->press(k.ch, k.scan);
    // The exception comes from the exhausted queue: had one of the ignored keys answered, the call
    // would have returned instead.
    EXPECT_THROW(askRetryOrAbort(), KeysRanOut);
}

TEST_P(RetryPrompt, AnsweredErrorIsNotShownAgain) {
    dos::internal::raiseCriticalError(0, 1, 0);
    keys->key('a');
    ASSERT_EQ(askRetryOrAbort(), 'A');
    // Answering ends the pending state but keeps the drive letter, so the record still names drive
    // B until the next call.
    EXPECT_FALSE(criticalError.occurred);
    EXPECT_EQ(criticalError.kind, 0);
    EXPECT_EQ(criticalError.driveLetter, 'B');
    EXPECT_EQ(criticalError.savedDI & 0xFF, 0);

    // A later failure without a critical error: no box, a blank, the record reset.
    std::vector<uint8_t> before = layoutPixels(0);
    keys->sounded.clear();
    // No key is queued, so a box that opened here would end in KeysRanOut rather than return a
    // blank.
    EXPECT_EQ(askRetryOrAbort(), ' ');
    EXPECT_EQ(layoutPixels(0), before);
    EXPECT_TRUE(keys->sounded.empty());
    // Kind 2 stands for a call with no critical error pending, beside 0 for an error on a drive
    // and 1 for one without a drive.
    EXPECT_EQ(criticalError.kind, 2);
    EXPECT_EQ(criticalError.driveLetter, ' ');
    EXPECT_EQ(criticalError.answer, ' ');
}

TEST_P(RetryPrompt, NothingRecordedSinceStartShowsNothing) {
    std::vector<uint8_t> before = layoutPixels(0);
    // SetUp has just reset the record, so this is the first call with nothing raised: no pixel
    // changes and no tone sounds.
    EXPECT_EQ(askRetryOrAbort(), ' ');
    EXPECT_EQ(layoutPixels(0), before);
    EXPECT_TRUE(keys->sounded.empty());
}

// The parameter is what SetUp hands to startTestGraphics: false runs a test on the colour adapter,
// true on the monochrome one, and the lambda puts the adapter into the test's name.
INSTANTIATE_TEST_SUITE_P(BothAdapters, RetryPrompt, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });
