// The line editor: which keys it takes, what stays on the screen, which signals sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choice/choice_host.h"
#include "choice/line_editor.h"
#include "graph.h"
#include "support/graph_fixture.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

// A key press as the host takes it: ch 0 marks an extended key, known by its scan code alone.
struct Key {
    uint8_t ch;
    uint8_t scan;
};
Key k(char c) { return {static_cast<uint8_t>(c), 0}; }
Key ext(uint8_t s) { return {0, s}; }
const Key Enter{13, 0x1C}, Backspace{8, 0x0E}, Esc{27, 0x01}, Tab{9, 0x0F}, Space{' ', 0x39};

std::vector<Key> typed(const char* text) {
    std::vector<Key> v;
    for (; *text; ++text) v.push_back(k(*text));
    return v;
}
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LineEditor : public ::testing::TestWithParam<bool> {
protected:
    // Not owned: installChoiceHost has already passed the host to host::install.
    ChoiceHost* keys = nullptr;
    void SetUp() override {
        keys = &installChoiceHost();
        startTestGraphics(GetParam());
    }
    void TearDown() override { removeFakeHost(); }

    // Queues the whole list before editLine runs, so each list ends with Enter to let the call
    // return.
    void feed(const std::vector<Key>& ks) {
        for (Key key : ks) keys->press(key.ch, key.scan);
    }
};

// What the field should show: the text in colour 11 and, if asked, the caret.
std::vector<uint8_t> field(const std::string& text, int caretAt = -1) {
    // This draws over the screen under test, so a caller must take its own layoutPixels first.
    clearView();
    setDrawColour(11);
    drawText(130, 115, text.c_str());
    if (caretAt >= 0) drawCursorBlock(static_cast<int16_t>(caretAt), 115, false);
    return layoutPixels(0);
}

// Built from the length, as the codes carry no closing zero.
std::string asString(const FixedString<MaxLineLength>& t) { return {reinterpret_cast<const char*>(t.codes), t.length}; }

}  // namespace

// Runs each list of keys through a field of (194 - 130) / 8 = 8 characters and compares text,
// signals and pixels. clicks counts the 1500 Hz tones for keys the field does not take, attentions
// the 440 Hz tones for a character too many or a backspace on nothing. In "room again after
// backspace" X fills the freed place and Y is refused, hence one attention.
TEST_P(LineEditor, KeyTable) {
    struct Case {
        const char* name;
        std::vector<Key> keys;  // Enter follows
        std::string text;
        int clicks, attentions;
    } cases[] = {
        {"nothing", {}, "", 0, 0},
        {"case as typed", typed("aB3"), "aB3", 0, 0},
        {"eight fill the field", typed("Test1234"), "Test1234", 0, 0},
        {"the ninth is refused", typed("abcdefghi"), "abcdefgh", 0, 1},
        {"and so is the tenth", typed("abcdefghij"), "abcdefgh", 0, 2},
        {"backspace takes the last", typed("aB3") + std::vector{Backspace}, "aB", 0, 0},
        {"backspace then more", typed("ab") + std::vector{Backspace, Backspace} + typed("z"), "z", 0, 0},
        {"backspace on nothing", {Backspace, Backspace}, "", 0, 2},
        {"room again after backspace", typed("abcdefgh") + std::vector{Backspace} + typed("XY"), "abcdefgX", 0, 1},
        {"blank, full stop, Esc, Tab and others", typed("a") + std::vector{Space, k('.'), Esc, Tab, k('-'), k('\\')},
         "a", 6, 0},
        // Home's scan code is "G" and Ins's is "R": an extended key is read whole.
        {"extended keys",
         typed("a") + std::vector{ext(scan::Left), ext(scan::Right), ext(scan::Home), ext(scan::End), ext(scan::Del),
                                  ext(scan::Ins), ext(scan::F1), ext(scan::Up)},
         "a", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One host serves the whole table, so the tones of the case before must go.
        keys->sounded.clear();
        clearView();
        feed(c.keys + std::vector{Enter});
        setDrawColour(11);
        // Starts non-empty to show that editLine drops what the text held: with no keys the result
        // must still be empty.
        FixedString<MaxLineLength> text("old");
        editLine(130, 115, 194, text);
        EXPECT_EQ(asString(text), c.text);
        EXPECT_EQ(keys->count(RejectionHz), c.clicks);
        EXPECT_EQ(keys->count(AttentionHz), c.attentions);
        // The drawing colour set before the call must be current again after it; on the monochrome
        // adapter 11 reads back as 15.
        EXPECT_EQ(graph::GetColor(), monochrome ? 15u : 11u);
        std::vector<uint8_t> screen = layoutPixels(0);
        EXPECT_EQ(screen, field(c.text)) << "the kept text, no caret, nothing else";
    }
}

TEST_P(LineEditor, CaretStandsWhereTheNextCharacterGoes) {
    // Looked at as each key is read.
    std::vector<std::vector<uint8_t>> seen;
    keys->onRead = [&] { seen.push_back(layoutPixels(0)); };
    feed(typed("aB3") + std::vector{Backspace, Enter});
    setDrawColour(11);
    FixedString<MaxLineLength> text;
    editLine(130, 115, 194, text);
    keys->onRead = nullptr;
    // Five keys give five looks, each showing the effect of the keys before it. seen[3] is taken
    // as Backspace is read, with the caret at 130 + 3 * 8 = 154, and seen[4] as Enter is read, at
    // 130 + 2 * 8 = 146. The assertion keeps the indexing below in range.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], field("", 130));
    EXPECT_EQ(seen[3], field("aB3", 154));
    EXPECT_EQ(seen[4], field("aB", 146));
}

TEST_P(LineEditor, TheRefusedCharacterShowsWhileTheSignalSounds) {
    std::vector<uint8_t> during;
    // The hook runs as the tone starts, inside the editLine call, while the ninth character is
    // still on the screen; KeyTable expects it gone afterwards.
    keys->onTone = [&](uint32_t hz) {
        if (hz == AttentionHz) during = layoutPixels(0);
    };
    feed(typed("abcdefghi") + std::vector{Enter});
    setDrawColour(11);
    FixedString<MaxLineLength> text;
    editLine(130, 115, 194, text);
    EXPECT_EQ(during, field("abcdefghi"));
}

TEST_P(LineEditor, AWiderBoundTakesMoreAndTheStartMayBeAnywhere) {
    feed(typed("0123456789ABCDEFGHIJ") + std::vector{Enter});
    setDrawColour(11);
    FixedString<MaxLineLength> text;
    editLine(20, 115, 100, text);  // (100 - 20) / 8 = 10 characters
    EXPECT_EQ(asString(text), "0123456789");
    // Twenty keys less the ten kept leave ten refusals, one signal each.
    EXPECT_EQ(keys->count(AttentionHz), 10);
}

// Each test runs twice; the parameter reaches startTestGraphics, false for Vga and true for
// Hercules.
INSTANTIATE_TEST_SUITE_P(BothAdapters, LineEditor, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });
