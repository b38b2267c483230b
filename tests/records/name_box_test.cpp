// The learner's name box: what a name may hold, the keys it takes in each
// layout, what the field shows, and how it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choice/choice_host.h"
#include "graph.h"
#include "records/name_box.h"
#include "records/records_test_keys.h"
#include "support/graph_fixture.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

// Copies the codes out by their length, so the result no longer depends on the view or on what
// lies behind it.
std::string asString(TextView t) { return {reinterpret_cast<const char*>(t.codes), t.length}; }
// Points into the string and copies nothing, so the string must outlive the view; a temporary
// lasts only to the end of the full expression that makes it.
TextView viewOf(const std::string& codes) {
    return {reinterpret_cast<const uint8_t*>(codes.data()), static_cast<uint16_t>(codes.size())};
}

}  // namespace

// Each row gives the name so far and one more character. Within a cell the order is letter, vowel
// mark, then one tone, so กี takes ่ but ก่ no longer takes ี. The ำ wants a letter before it,
// with or without a tone: น and น้ take it, นี does not.
TEST(NameRules, WhatMayComeNext) {
    struct Case {
        const char* before;
        const char* next;
        NameRefusal refusal;
    } cases[] = {
        {"", "ก", NameRefusal::None},
        {"", "ี", NameRefusal::MarkWithoutLetter},
        {"ก", "ี", NameRefusal::None},
        {"กี", "่", NameRefusal::None},               // a tone over the vowel mark
        {"กี่", "่", NameRefusal::MarkWithoutLetter},  // no second tone
        {"ก่", "ี", NameRefusal::MarkWithoutLetter},  // the vowel comes before the tone
        {"ก็", "่", NameRefusal::MarkWithoutLetter},
        {"ปุ", "่", NameRefusal::None},
        {"เ", "่", NameRefusal::MarkWithoutLetter},
        {"a", "ุ", NameRefusal::MarkWithoutLetter},
        {"ก ", "ุ", NameRefusal::MarkWithoutLetter},
        {"", "ำ", NameRefusal::MarkWithoutLetter},
        {"น", "ำ", NameRefusal::None},
        {"น้", "ำ", NameRefusal::None},
        {"นี", "ำ", NameRefusal::MarkWithoutLetter},
        {"", "เ", NameRefusal::None},
        {"", ".", NameRefusal::None},
        {"", "-", NameRefusal::None},
        {"", " ", NameRefusal::None},
        {"", "7", NameRefusal::None},
        {"", "๗", NameRefusal::None},
        {"", "Z", NameRefusal::None},
        {"ฤ", "ๅ", NameRefusal::None},
        {"", ",", NameRefusal::NotInNames},
        {"", "฿", NameRefusal::NotInNames},
        {"", "ๆ", NameRefusal::NotInNames},
        {"", "ฯ", NameRefusal::NotInNames},
        {"", "(", NameRefusal::NotInNames},
        {"", "_", NameRefusal::NotInNames},
        {"", "<", NameRefusal::NotInNames},
        {"", "/", NameRefusal::NotInNames},
    };
    for (const Case& c : cases) {
        std::string before = codesOf(c.before), next = codesOf(c.next);
        // nameRefusal judges one code at a time, so a row whose next is empty or holds two codes
        // would test something else.
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(nameRefusal(viewOf(before), static_cast<uint8_t>(next[0])), c.refusal)
            << "\"" << c.before << "\" then \"" << c.next << "\"";
    }
    // Code 0 cannot stand in the table: as a C string it would leave next empty.
    EXPECT_EQ(nameRefusal(viewOf(""), 0), NameRefusal::NotInNames);
    EXPECT_EQ(nameRefusal(viewOf(""), '\\'), NameRefusal::NotInNames);  // 92, the underline mark
}

TEST(NameRules, AFullFieldStillTakesMarks) {
    // NameCells - 1 letters and ก fill the field. Another letter needs a cell of its own and is
    // refused, while the vowel mark goes with ก and is still taken.
    std::string full = codesOf(std::string(NameCells - 1, 'a') + "ก");
    EXPECT_EQ(nameRefusal(viewOf(full), 'b'), NameRefusal::FieldFull);
    EXPECT_EQ(nameRefusal(viewOf(full), static_cast<uint8_t>(codesOf("ี")[0])), NameRefusal::None);
    // Dropping the first a leaves NameCells - 1 cells in use, so one more letter fits.
    std::string oneShort = full.substr(1);
    EXPECT_EQ(nameRefusal(viewOf(oneShort), 'b'), NameRefusal::None);
}

TEST(NameRules, BlankIsNoName) {
    EXPECT_FALSE(hasName(viewOf("")));
    EXPECT_FALSE(hasName(viewOf("    ")));
    EXPECT_TRUE(hasName(viewOf(" . ")));
    EXPECT_TRUE(hasName(viewOf(codesOf(" ก"))));
}

namespace {

// Left and F1 both give character 0, so only the scan code tells them apart.
const UsKey Grave{'`', 0x29}, Enter{13, 0x1C}, Esc{27, 0x01}, Backspace{8, 0x0E}, Tab{9, 0x0F}, Left{0, 0x4B},
    F1{0, 0x3B};

// Thai input is also written as the US characters of the keys pressed: l,=kp are the keys of สมชาย
// once the Thai layout is on.
std::vector<UsKey> us(const char* text) {
    std::vector<UsKey> v;
    for (; *text; ++text) v.push_back(usKey(*text));
    return v;
}
std::vector<UsKey> operator+(std::vector<UsKey> a, const std::vector<UsKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class NameBox : public ::testing::TestWithParam<bool> {
protected:
    ChoiceHost* keys = nullptr;
    void SetUp() override {
        keys = &installChoiceHost();
        startTestGraphics(GetParam());
    }
    void TearDown() override { removeFakeHost(); }

    // The keys are queued before askLearnerName is called, because the call reads them itself and
    // does not come back to the test between two keys. The list therefore has to end the box with
    // Enter or Esc.
    void feed(const std::vector<UsKey>& ks) {
        for (UsKey k : ks) keys->press(k.ch, k.scan);
    }

    // The field as it should look: the name drawn by drawText in white on
    // colour 0, and the caret after its last cell.
    static std::vector<uint8_t> fieldShowing(const std::string& codes) {
        // This wipes the screen, so whatever the box drew must be copied before the call.
        clearView();
        drawField(codes);
        return fieldPixels();
    }
    static void drawField(const std::string& codes) {
        setWhite();
        drawText(NameFieldX, NameFieldY, viewOf(codes));
        // The caret's place is counted in cells 8 pixels wide: a name of twelve Latin characters
        // puts it 96 pixels right of NameFieldX.
        drawCursorBlock(static_cast<int16_t>(NameFieldX + 8 * charset::cellCount(viewOf(codes))), NameFieldY, false);
    }
    static std::vector<uint8_t> fieldPixels() {
        // One pixel in from each edge, because fieldShowing draws no border to compare with.
        return region(NameFieldLeft + 1, NameFieldTop + 1, NameFieldRight - 1, NameFieldBottom - 1);
    }
    static std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
        std::vector<uint8_t> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(layoutPixel(0, x, y));
        return v;
    }
    // Red ink in the message row (white on the monochrome adapter, where the face is black).
    static int messageInk() {
        return countColour(0, 124, NameMessageY - 14, 527, NameMessageY + 17, monochrome ? 15 : 4);
    }
};

}  // namespace

// Each row runs the box once and compares the name, the two kinds of sound and the picture. Rows
// that end in Thai are followed by rows that count on English, so the table also shows that every
// call starts in the English layout. Backspace takes one code at a time: dujd types ก, ี, ่ and ก,
// and three of them leave the first ก.
TEST_P(NameBox, KeyTable) {
    struct Case {
        const char* name;
        std::vector<UsKey> keys;  // Enter follows
        const char* learner;
        int clicks, attentions;
    } cases[] = {
        {"English first", us("Ann-Marie J."), "Ann-Marie J.", 0, 0},
        {"grave switches to Thai", std::vector{Grave} + us("l,=kp .0fu"), "สมชาย ใจดี", 0, 0},
        {"and back", std::vector{Grave} + us("Iy{") + std::vector{Grave} + us(" 2"), "ณัฐ 2", 0, 0},
        {"shifted grave switches too", std::vector{UsKey{'~', 0x29}} + us("d"), "ก", 0, 0},
        {"backspace takes the tone, then the vowel, then the letter",
         std::vector{Grave} + us("dujd") + std::vector{Backspace, Backspace, Backspace}, "ก", 0, 0},
        {"backspace on nothing", std::vector{Backspace} + us("x"), "x", 0, 1},
        {"a mark with no letter", std::vector{Grave} + us("ud"), "ก", 1, 0},
        {"keys names do not take", us("a,b") + std::vector{Tab, Left, F1} + us("c"), "abc", 4, 0},
        {"Thai punctuation does not take", std::vector{Grave} + us("d}!Zq&O2"), "ก", 7, 0},
        {"the field is full", us(std::string(NameCells + 2, 'w').c_str()), nullptr, 0, 2},
        {"blanks around are kept", us(" x "), " x ", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One host serves all rows, so the sounds of the row before would be counted again.
        keys->sounded.clear();
        keys->keys.clear();
        clearView();
        feed(c.keys + std::vector{Enter});
        // The name goes in filled, to show that its old text neither appears in the box nor stays
        // in the result.
        LearnerName name("old");
        ASSERT_TRUE(askLearnerName(name));
        EXPECT_TRUE(keys->keys.empty());
        // A row without a learner expects a full field: of NameCells + 2 letters the last two are
        // refused, each with the attention signal.
        std::string expected = c.learner != nullptr ? codesOf(c.learner) : std::string(NameCells, 'w');
        EXPECT_EQ(asString(name), expected);
        EXPECT_EQ(keys->count(RejectionHz), c.clicks);
        EXPECT_EQ(keys->count(AttentionHz), 1 + c.attentions) << "the box opens with the signal";
        // Copied first, since fieldShowing on the next line clears the view.
        std::vector<uint8_t> shown = fieldPixels();
        EXPECT_EQ(shown, fieldShowing(expected));
    }
}

TEST_P(NameBox, TheLayoutThatIsOnIsShown) {
    std::vector<std::vector<uint8_t>> seen;
    // The host calls this before it hands over a key, so the three pictures show the box at its
    // opening, after the first Grave and after the second.
    keys->onRead = [&] { seen.push_back(region(NameLayoutX, NameLayoutY - 9, 527, NameLayoutY + 14)); };
    feed({Grave, Grave, Esc});
    LearnerName name;
    EXPECT_FALSE(askLearnerName(name));
    ASSERT_EQ(seen.size(), 3u);
    auto drawnAlone = [](const char* word) {
        clearView();
        // On the colour adapter the word stands on a face of colour 7, which has to be painted
        // first for the pixels to match; on the monochrome one the cleared view serves.
        if (!monochrome) {
            graph::SetFillStyle(graph::SolidFill, 7);
            graph::Bar(0, 0, 639, 347);
        }
        setDrawColour(4);
        FixedString<40> text;
        std::string codes = codesOf(word);
        text.assign(viewOf(codes));
        drawText(NameLayoutX, NameLayoutY, text);
        return region(NameLayoutX, NameLayoutY - 9, 527, NameLayoutY + 14);
    };
    EXPECT_EQ(seen[0], drawnAlone("ภาษาอังกฤษ"));
    EXPECT_EQ(seen[1], drawnAlone("ภาษาไทย"));
    EXPECT_EQ(seen[2], seen[0]);
}

TEST_P(NameBox, EnterWantsANameAndEscLeavesWithout) {
    int inkAtBlank = -1, inkAfterTyping = -1;
    int reads = 0;
    // Read 4 comes after the second Enter, when the field holds only a space, and read 5 after the
    // k.
    keys->onRead = [&] {
        ++reads;
        if (reads == 4) inkAtBlank = messageInk();
        if (reads == 5) inkAfterTyping = messageInk();
    };
    feed({Enter, usKey(' '), Enter, usKey('k'), Enter});
    LearnerName name;
    EXPECT_TRUE(askLearnerName(name));
    EXPECT_EQ(asString(name), " k");
    EXPECT_GT(inkAtBlank, 100) << "a blank name is refused with a message";
    EXPECT_EQ(inkAfterTyping, 0) << "the next letter takes it away";
    // One signal at the opening and one for each of the two refused Enters, on the empty field and
    // on the blank one.
    EXPECT_EQ(keys->count(AttentionHz), 3);

    keys->onRead = nullptr;
    feed(us("Somchai") + std::vector{Esc, Enter});
    EXPECT_FALSE(askLearnerName(name));
    EXPECT_EQ(keys->keys.size(), 1u) << "Esc ends it at once";
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, NameBox, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });
