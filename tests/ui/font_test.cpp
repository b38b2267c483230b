// The font and the text renderer, drawn through the graphics stand-in: where
// each code lands, what the markup and the reordering do, the cut at 160
// codes, the centring measure, and the limits every glyph keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graph.h"
#include "support/graph_fixture.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;
using font::GlyphClass;

// Lit pixels of page 0 inside a layout rectangle (clipped to the page).
Pixels inkIn(int x1, int y1, int x2, int y2) {
    Pixels p;
    for (int y = std::max(y1, 0); y <= std::min(y2, 347); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, 639); ++x)
            if (layoutPixel(0, x, y) != 0) p.insert({x, y});
    return p;
}
Pixels ink() { return inkIn(0, 0, 639, 347); }

// Where one code's glyph is expected: its pixels at a cell.
void addGlyph(Pixels& p, uint8_t code, int cellX, int cellY) {
    font::GlyphPixels g = font::glyphPixels(code);
    for (int i = 0; i < g.count; ++i) {
        int x = cellX + g.at[i].x;
        int y = cellY + g.at[i].y;
        if (x >= 0 && x <= 639 && y >= 0 && y <= 347) p.insert({x, y});
    }
}

class FontScreen : public ColourScreen {
protected:
    void SetUp() override {
        ColourScreen::SetUp();
        graph::SetActivePage(0);
        clearView();
        setDrawColour(15);
    }
};

TextView codes(const std::vector<uint8_t>& v) { return TextView(v.data(), static_cast<uint16_t>(v.size())); }

// ---- where codes land --------------------------------------------------------

struct Placement {
    uint8_t code;
    int dx;  // cell relative to the text's x
    int dy;
};

struct LayoutCase {
    const char* name;
    std::vector<uint8_t> text;
    int x;
    int y;
    std::vector<Placement> expected;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TextLayout : public FontScreen, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayout, DrawsEachCodeInItsCell) {
    const LayoutCase& c = GetParam();
    drawText(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), codes(c.text));
    Pixels want;
    for (const Placement& p : c.expected) addGlyph(want, p.code, c.x + p.dx, c.y + p.dy);
    EXPECT_EQ(ink(), want);
}

constexpr uint8_t U = 19;  // underline switch

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        // Five cells from 250; the code after them stands at 290.
        LayoutCase{"enter_then_bar",
                   {'E', 'n', 't', 'e', 'r', '|'},
                   250,
                   175,
                   {{'E', 0, 0}, {'n', 8, 0}, {'t', 16, 0}, {'e', 24, 0}, {'r', 32, 0}, {'|', 40, 0}}},
        LayoutCase{"code_96_is_a_blank_cell", {'a', 96, 'b'}, 100, 50, {{'a', 0, 0}, {'b', 16, 0}}},
        LayoutCase{"code_127_is_a_blank_cell", {'a', 127, 'b'}, 100, 50, {{'a', 0, 0}, {'b', 16, 0}}},
        LayoutCase{"codes_without_glyph_advance", {0, 134, 160, 229, 'b'}, 100, 50, {{'b', 32, 0}}},
        LayoutCase{"first_mark_left_of_x", {215, 'a'}, 100, 50, {{215, -8, 0}, {'a', 0, 0}}},
        LayoutCase{"first_tone_plain_mark", {224, 'a'}, 100, 50, {{224, -8, 0}, {'a', 0, 0}}},
        LayoutCase{"marks_take_no_cell", {161, 217, 'a'}, 100, 50, {{161, 0, 0}, {217, 0, 0}, {'a', 8, 0}}},
        // Tone before sara am: the sara am moves in front, the tone rises over the letter.
        LayoutCase{
            "sara_am_swapped_and_tone_raised", {183, 225, 207}, 100, 50, {{183, 0, 0}, {207, 8, 0}, {225, 0, -5}}},
        LayoutCase{"mai_chattawa_swapped", {161, 227, 207}, 100, 50, {{161, 0, 0}, {207, 8, 0}, {227, 0, -5}}},
        // Thanthakhat is no tone: it stays in front of the sara am.
        LayoutCase{"thanthakhat_not_swapped", {161, 228, 207}, 100, 50, {{161, 0, 0}, {228, 0, 0}, {207, 8, 0}}},
        // A run of sara am after a tone: the tone moves behind all of them.
        LayoutCase{"tone_moves_behind_two_sara_am",
                   {183, 224, 207, 207},
                   100,
                   50,
                   {{183, 0, 0}, {207, 8, 0}, {207, 16, 0}, {224, 8, -5}}},
        // Mai tho after sara am written in that order already: the same picture.
        LayoutCase{"tone_after_sara_am", {183, 207, 225}, 100, 50, {{183, 0, 0}, {207, 8, 0}, {225, 0, -5}}},
        LayoutCase{"tone_over_upper_vowel_raised", {161, 218, 224}, 100, 50, {{161, 0, 0}, {218, 0, 0}, {224, 0, -5}}},
        LayoutCase{"tone_over_maitaikhu_raised", {161, 222, 225}, 100, 50, {{161, 0, 0}, {222, 0, 0}, {225, 0, -5}}},
        LayoutCase{"tone_over_letter_not_raised", {161, 224}, 100, 50, {{161, 0, 0}, {224, 0, 0}}},
        LayoutCase{
            "tone_over_lower_vowel_not_raised", {185, 216, 224}, 100, 50, {{185, 0, 0}, {216, 0, 0}, {224, -1, 0}}},
        LayoutCase{"tone_over_nikhahit_not_raised", {161, 223, 224}, 100, 50, {{161, 0, 0}, {223, 0, 0}, {224, 0, 0}}},
        // Over a tall stem the upper marks and their stack stand a pixel left; lower marks do not move.
        LayoutCase{"stack_over_tall_stem_shifted_left",
                   {187, 218, 224, 'a'},
                   100,
                   50,
                   {{187, 0, 0}, {218, -1, 0}, {224, -1, -5}, {'a', 8, 0}}},
        LayoutCase{
            "underlined_tall_stem_still_shifts", {U, 202, 221, U}, 100, 50, {{202, 0, 0}, {92, 0, 0}, {221, -1, 0}}},
        // Phinthu after sara am goes with the sara am's rule too.
        LayoutCase{"phinthu_after_sara_am", {161, 207, 205}, 100, 50, {{161, 0, 0}, {207, 8, 0}, {205, 0, -5}}},
        LayoutCase{"underline_measured_codes_only",
                   {U, 'a', 'b', U, 'c'},
                   100,
                   50,
                   {{'a', 0, 0}, {92, 0, 0}, {'b', 8, 0}, {92, 8, 0}, {'c', 16, 0}}},
        LayoutCase{"upper_glyphs_not_underlined", {U, 129, 130, U}, 100, 50, {{129, 0, 0}, {130, 8, 0}}},
        LayoutCase{"nbsp_underlined", {U, 160, U}, 100, 50, {{92, 0, 0}}},
        LayoutCase{"marks_not_underlined",
                   {U, 161, 217, 224, U},
                   100,
                   50,
                   {{161, 0, 0}, {92, 0, 0}, {217, 0, 0}, {224, 0, -5}}},
        // Underlining puts a 92 between the sara am and the tone, so the tone is a plain mark.
        LayoutCase{"underline_between_sara_am_and_tone",
                   {U, 183, 224, 207, U},
                   100,
                   50,
                   {{183, 0, 0}, {92, 0, 0}, {207, 8, 0}, {92, 8, 0}, {224, 8, 0}}},
        LayoutCase{"line_drawing_cells", {151, 149, 152}, 100, 50, {{151, 0, 0}, {149, 8, 0}, {152, 16, 0}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST_F(FontScreen, UnderlineIsANinePixelRunUnderEachUnderlinedCell) {
    std::vector<uint8_t> t = {U, 'a', 'b', U, 'c'};
    drawText(100, 50, codes(t));
    Pixels row = inkIn(90, 64, 140, 64);
    Pixels want;
    for (int x = 100; x <= 116; ++x) want.insert({x, 64});
    EXPECT_EQ(row, want);
}

TEST_F(FontScreen, EmptyTextDrawsNothing) {
    drawText(100, 50, TextView());
    EXPECT_TRUE(ink().empty());
}

// 159 codes without a glyph walk the pen to x 100; code 160 of the text is an
// "A" there, and the "B"s after it are past the cut.
TEST_F(FontScreen, OnlyTheFirst160CodesAreDrawn) {
    std::vector<uint8_t> t(200, 'B');
    for (int i = 0; i < 159; ++i) t[i] = 0;
    t[159] = 'A';
    drawText(static_cast<int16_t>(100 - 159 * 8), 50, codes(t));
    Pixels want;
    addGlyph(want, 'A', 100, 50);
    EXPECT_EQ(ink(), want);
}

// Each underlined character becomes two codes, so 100 of them are cut after 80.
TEST_F(FontScreen, UnderliningCutsAfter80Characters) {
    std::vector<uint8_t> t(101, '.');
    t[0] = U;
    drawText(0, 50, codes(t));
    Pixels want;
    for (int k = 0; k < 80; ++k) {
        addGlyph(want, '.', 8 * k, 50);
        addGlyph(want, 92, 8 * k, 50);
    }
    EXPECT_EQ(ink(), want);
}

// One plain code first makes the cut fall between the 80th character and its
// underline mark: the character is drawn, the mark is dropped.
TEST_F(FontScreen, CutCanDropTheLastUnderlineMark) {
    std::vector<uint8_t> t(82, '.');
    t[1] = U;
    drawText(-8, 50, codes(t));
    Pixels want;
    for (int k = 1; k <= 80; ++k) {
        addGlyph(want, '.', 8 * k - 8, 50);
        if (k < 80) addGlyph(want, 92, 8 * k - 8, 50);
    }
    EXPECT_EQ(ink(), want);
}

// ---- colour --------------------------------------------------------------------

TEST_F(FontScreen, DrawsInTheCurrentColour) {
    setDrawColour(4);
    drawText(100, 50, "Ab");
    Pixels lit = ink();
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) EXPECT_EQ(layoutPixel(0, x, y), 4) << x << "," << y;
    EXPECT_EQ(graph::GetColor(), 4);
}

TEST_F(MonoScreen, ColourRuleAppliesToText) {
    graph::SetActivePage(0);
    graph::SetColor(5);  // not through the rule: the text must map it itself
    drawText(100, 50, "A");
    EXPECT_EQ(layoutPixel(0, 100 + 4, 50 + 3), 15);
    EXPECT_EQ(graph::GetColor(), 15);
}

TEST_F(MonoScreen, EmptyTextLeavesTheColour) {
    graph::SetColor(5);
    drawText(100, 50, TextView());
    EXPECT_EQ(graph::GetColor(), 5);
}

// ---- centring ------------------------------------------------------------------

TEST(Centring, CentreX) {
    EXPECT_EQ(centreX(5), 300);
    EXPECT_EQ(centreX(0), 320);
    EXPECT_EQ(centreX(80), 0);
    EXPECT_EQ(centreX(81), -4);
}

struct CentreCase {
    const char* name;
    std::vector<uint8_t> text;
    int16_t x;
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class TextCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(TextCentre, CountsTheMeasuredCodes) { EXPECT_EQ(textCentreX(codes(GetParam().text)), GetParam().x); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCentre,
    ::testing::Values(
        CentreCase{"ten_letters_three_marks", {161, 215, 162, 163, 215, 165, 166, 167, 168, 215, 169, 170, 171}, 280},
        CentreCase{"empty", {}, 320},
        // 160 and 205 count; 128..159, 19, 92, 96, 127 and the marks do not.
        CentreCase{"nbsp_and_phinthu_count", {160, 205}, 312},
        CentreCase{"upper_glyphs_do_not_count", {128, 139, 149, 159, 'a'}, 316},
        CentreCase{"markup_and_blanks_do_not_count", {19, 92, 96, 127, 0, 'a', 19}, 316},
        CentreCase{"tones_and_upper_vowels_do_not_count", {161, 217, 224, 222, 228, 235}, 316},
        CentreCase{"space_counts", {' ', ' '}, 312}),
    [](const ::testing::TestParamInfo<CentreCase>& param) { return param.param.name; });

TEST(Centring, CountsOnlyTheFirst160Codes) {
    std::vector<uint8_t> t(200, 'a');
    EXPECT_EQ(textCentreX(codes(t)), centreX(160));
}

// ---- pixel primitives ------------------------------------------------------------

TEST_F(FontScreen, RunsAreInclusiveAndEmptyWhenReversed) {
    hRun(10, 12, 20);
    vRun(30, 5, 6);
    plotPixel(40, 41);
    hRun(12, 10, 60);
    vRun(50, 9, 8);
    EXPECT_EQ(ink(), (Pixels{{10, 20}, {11, 20}, {12, 20}, {30, 5}, {30, 6}, {40, 41}}));
}

TEST_F(FontScreen, CursorBlock) {
    drawCursorBlock(100, 50, true);
    Pixels full = ink();
    clearView();
    drawCursorBlock(100, 50, false);
    Pixels bar = ink();
    Pixels wantFull, wantBar;
    for (int y = 53; y <= 61; ++y)
        for (int x = 101; x <= 107; ++x) {
            wantFull.insert({x, y});
            if (y >= 60) wantBar.insert({x, y});
        }
    EXPECT_EQ(full, wantFull);
    EXPECT_EQ(bar, wantBar);
}

// ---- the glyph table -------------------------------------------------------------

TEST(GlyphTable, ClassesAtTheBoundaries) {
    const std::pair<int, GlyphClass> cases[] = {
        {0, GlyphClass::NoGlyph},        {19, GlyphClass::NoGlyph},       {31, GlyphClass::NoGlyph},
        {32, GlyphClass::Blank},         {33, GlyphClass::Ascii},         {91, GlyphClass::Ascii},
        {92, GlyphClass::UnderlineMark}, {93, GlyphClass::Ascii},         {95, GlyphClass::Ascii},
        {96, GlyphClass::NoGlyph},       {97, GlyphClass::Ascii},         {126, GlyphClass::Ascii},
        {127, GlyphClass::NoGlyph},      {128, GlyphClass::Upper},        {133, GlyphClass::Upper},
        {134, GlyphClass::NoGlyph},      {135, GlyphClass::Upper},        {140, GlyphClass::Upper},
        {141, GlyphClass::NoGlyph},      {142, GlyphClass::NoGlyph},      {143, GlyphClass::Upper},
        {144, GlyphClass::Upper},        {145, GlyphClass::NoGlyph},      {146, GlyphClass::NoGlyph},
        {147, GlyphClass::Upper},        {148, GlyphClass::NoGlyph},      {149, GlyphClass::Upper},
        {159, GlyphClass::Upper},        {160, GlyphClass::NoGlyph},      {161, GlyphClass::National},
        {204, GlyphClass::National},     {205, GlyphClass::StackingMark}, {206, GlyphClass::National},
        {214, GlyphClass::National},     {215, GlyphClass::Mark},         {221, GlyphClass::Mark},
        {222, GlyphClass::StackingMark}, {223, GlyphClass::Mark},         {224, GlyphClass::StackingMark},
        {228, GlyphClass::StackingMark}, {229, GlyphClass::NoGlyph},      {234, GlyphClass::NoGlyph},
        {235, GlyphClass::StackingMark}, {236, GlyphClass::NoGlyph},      {255, GlyphClass::NoGlyph},
    };
    for (auto [code, cls] : cases) EXPECT_EQ(font::glyphClass(static_cast<uint8_t>(code)), cls) << code;
}

TEST(GlyphTable, EntriesAsTheCharsetNeedsThem) {
    int spacing = 0;
    int marks = 0;
    for (int c = 0; c < 256; ++c) {
        GlyphClass cls = font::glyphClass(static_cast<uint8_t>(c));
        int n = font::glyphPixels(static_cast<uint8_t>(c)).count;
        bool mark = cls == GlyphClass::Mark || cls == GlyphClass::StackingMark || cls == GlyphClass::UnderlineMark;
        bool glyph = mark || cls == GlyphClass::Ascii || cls == GlyphClass::Upper || cls == GlyphClass::National;
        if (glyph) EXPECT_GT(n, 0) << c;
        else EXPECT_EQ(n, 0) << c;
        spacing += glyph && !mark ? 1 : 0;
        marks += mark ? 1 : 0;
    }
    EXPECT_EQ(spacing + 1, 172);  // with the blank
    EXPECT_EQ(marks, 17);
    // Every code the charset gives a character has a glyph, 160 aside.
    for (const charset::Mapping& m : charset::table)
        if (m.code != 160) {
            EXPECT_GT(font::glyphPixels(m.code).count, 0) << m.name;
        }
}

struct Limits {
    int col0, col1, row0, row1;
};

Limits limitsOf(uint8_t code) {
    GlyphClass cls = font::glyphClass(code);
    bool below = code == 205 || code == 215 || code == 216;
    switch (cls) {
        case GlyphClass::Ascii: return (code >= '0' && code <= '9') ? Limits{0, 7, 3, 11} : Limits{0, 7, 1, 13};
        case GlyphClass::Upper: return code >= 149 ? Limits{0, 8, -7, 20} : Limits{0, 7, -1, 13};
        case GlyphClass::National: return code == 207 ? Limits{-5, 7, -3, 11} : Limits{0, 7, -1, 13};
        case GlyphClass::UnderlineMark: return {0, 8, 14, 14};
        case GlyphClass::Mark:
        case GlyphClass::StackingMark: return below ? Limits{0, 7, 13, 17} : Limits{0, 7, -9, 0};
        default: return {0, -1, 0, -1};
    }
}

TEST(GlyphTable, EveryGlyphStaysInsideItsClassLimits) {
    for (int c = 0; c < 256; ++c) {
        auto code = static_cast<uint8_t>(c);
        Limits l = limitsOf(code);
        font::GlyphPixels g = font::glyphPixels(code);
        ASSERT_LT(g.count, font::GlyphPixels::Capacity) << c;  // not cut short
        for (int i = 0; i < g.count; ++i) {
            EXPECT_TRUE(g.at[i].x >= l.col0 && g.at[i].x <= l.col1 && g.at[i].y >= l.row0 && g.at[i].y <= l.row1)
                << "code " << c << " pixel (" << int(g.at[i].x) << ", " << int(g.at[i].y) << ")";
        }
    }
}

// The renderer walks the same strokes the table reports, groups included.
TEST_F(FontScreen, EachGlyphDrawsExactlyItsPixels) {
    for (int c = 33; c < 256; ++c) {
        auto code = static_cast<uint8_t>(c);
        clearView();
        int16_t x = 100;
        int16_t y = 100;
        drawGlyph(code, 32, x, y);
        bool mark = font::glyphClass(code) == GlyphClass::Mark || font::glyphClass(code) == GlyphClass::StackingMark ||
                    font::glyphClass(code) == GlyphClass::UnderlineMark;
        EXPECT_EQ(x, mark ? 92 : 100) << c;
        EXPECT_EQ(y, 100) << c;
        Pixels want;
        addGlyph(want, code, x, 100);
        EXPECT_EQ(inkIn(80, 70, 120, 130), want) << c;
    }
}

// An upper vowel and a tone over the same letter never share a pixel, so a
// raised tone stands clear of the vowel under it.
TEST_F(FontScreen, RaisedMarksClearTheVowelUnderThem) {
    const uint8_t vowels[] = {217, 218, 219, 220, 221, 222};
    const uint8_t raised[] = {222, 224, 225, 226, 227, 228, 235};
    for (uint8_t v : vowels)
        for (uint8_t t : raised) {
            Pixels under, over;
            addGlyph(under, v, 100, 100);
            addGlyph(over, t, 100, 95);
            for (const auto& p : over) EXPECT_EQ(under.count(p), 0u) << int(v) << " " << int(t);
        }
    // Likewise a tone raised over a sara am clears the sara am's ring.
    Pixels ring, tone;
    addGlyph(ring, 207, 108, 100);
    for (uint8_t t : raised) addGlyph(tone, t, 100, 95);
    for (const auto& p : tone) EXPECT_EQ(ring.count(p), 0u);
}

// Upper vowels and tones stand clear of whatever a letter raises above its
// body: the tail or stem of the letter before (ช ซ ศ ส ฮ ป ...) by at least
// one blank pixel all round, so a mark never seems to belong to the wrong
// letter; their own letter's tall stem (ป ฝ ฟ ฬ) without sharing an edge.
// Marks are drawn over the cell before them.
TEST(GlyphTable, UpperMarksStandClearOfTailsAndStems) {
    // Within one pixel: all round, or along an edge only.
    auto near = [](const Pixels& a, const Pixels& b, bool diagonals) {
        for (const auto& p : a)
            for (const auto& q : b) {
                int dx = std::abs(p.first - q.first), dy = std::abs(p.second - q.second);
                if (diagonals ? (dx <= 1 && dy <= 1) : dx + dy <= 1) return true;
            }
        return false;
    };
    std::vector<uint8_t> upperMarks;
    for (int c = 205; c <= 235; ++c) {
        GlyphClass cls = font::glyphClass(static_cast<uint8_t>(c));
        bool below = c == 205 || c == 215 || c == 216;
        if ((cls == GlyphClass::Mark || cls == GlyphClass::StackingMark) && !below)
            upperMarks.push_back(static_cast<uint8_t>(c));
    }
    ASSERT_EQ(upperMarks.size(), 13u);
    int raised = 0;
    for (int c = 161; c <= 204; ++c) {
        Pixels above;  // the letter's pixels above its body, rows up to 2
        font::GlyphPixels g = font::glyphPixels(static_cast<uint8_t>(c));
        for (int i = 0; i < g.count; ++i)
            if (g.at[i].y <= 2) above.insert({g.at[i].x, g.at[i].y});
        if (above.empty()) continue;
        ++raised;
        Pixels beforeNext;  // the same pixels as the next cell sees them
        for (const auto& p : above) beforeNext.insert({p.first - 8, p.second});
        for (uint8_t m : upperMarks) {
            Pixels mark;
            addGlyph(mark, m, 100, 100);
            Pixels own, previous;
            for (const auto& p : above) own.insert({100 + p.first, 100 + p.second});
            for (const auto& p : beforeNext) previous.insert({100 + p.first, 100 + p.second});
            EXPECT_FALSE(near(mark, own, false)) << "mark " << int(m) << " over " << c;
            EXPECT_FALSE(near(mark, previous, true)) << "mark " << int(m) << " after " << c;
        }
    }
    EXPECT_GE(raised, 9);  // ช ซ ป ฝ ฟ ศ ส ฬ ฮ at least
}

// Sara am's ring reaches into the cell before it (สำ ชำ ศำ): it stands one
// blank pixel all round from the tail that letter raises.  The tall stems of
// ป ฝ ฟ ฬ, which hardly ever stand before a sara am, are left out.
TEST(GlyphTable, SaraAmRingStandsClearOfTheLetterBefore) {
    Pixels ring;
    font::GlyphPixels am = font::glyphPixels(207);  // sara am
    for (int i = 0; i < am.count; ++i)
        if (am.at[i].x < 0) ring.insert({am.at[i].x + 8, am.at[i].y});
    ASSERT_FALSE(ring.empty());
    for (int c = 161; c <= 204; ++c) {
        if (c == 185 || c == 187 || c == 189 || c == 202) continue;  // ป ฝ ฟ ฬ
        font::GlyphPixels g = font::glyphPixels(static_cast<uint8_t>(c));
        for (int i = 0; i < g.count; ++i)
            for (const auto& r : ring)
                EXPECT_FALSE(std::abs(g.at[i].x - r.first) <= 1 && std::abs(g.at[i].y - r.second) <= 1)
                    << "ring (" << r.first << ", " << r.second << ") touches " << c;
    }
}

TEST(GlyphTable, TellingRows) {
    auto pixels = [](uint8_t code) {
        Pixels p;
        font::GlyphPixels g = font::glyphPixels(code);
        for (int i = 0; i < g.count; ++i) p.insert({g.at[i].x, g.at[i].y});
        return p;
    };
    Pixels dash, dot, one, underscore;
    for (int x = 1; x <= 6; ++x) dash.insert({x, 7});
    for (int x = 3; x <= 4; ++x) dot.insert({x, 10}), dot.insert({x, 11});
    for (int x = 2; x <= 3; ++x) one.insert({x, 5});
    one.insert({3, 4});
    for (int y = 3; y <= 10; ++y) one.insert({4, y}), one.insert({5, y});
    for (int x = 2; x <= 7; ++x) one.insert({x, 11});
    for (int x = 0; x <= 7; ++x) underscore.insert({x, 13});
    EXPECT_EQ(pixels('-'), dash);
    EXPECT_EQ(pixels('.'), dot);
    EXPECT_EQ(pixels('1'), one);
    EXPECT_EQ(pixels('_'), underscore);
}

// Line drawing: each arm reaches the edge of its cell and one pixel into the
// next cell or line, so neighbours join without a gap.
TEST(GlyphTable, LineDrawingArmsReachTheirNeighbours) {
    struct Box {
        uint8_t code;
        bool left, right, up, down;
    };
    const Box boxes[] = {
        {149, true, true, false, false}, {150, false, false, true, true}, {151, false, true, false, true},
        {152, true, false, false, true}, {153, false, true, true, false}, {154, true, false, true, false},
        {155, false, true, true, true},  {156, true, false, true, true},  {157, true, true, false, true},
        {158, true, true, true, false},  {159, true, true, true, true},
    };
    int row = -1;
    int column = -1;
    for (const Box& b : boxes) {
        Pixels p;
        font::GlyphPixels g = font::glyphPixels(b.code);
        for (int i = 0; i < g.count; ++i) p.insert({g.at[i].x, g.at[i].y});
        // Find the crossing once from the full cross, then hold every glyph to it.
        if (row < 0) {
            for (int y = -7; y <= 20; ++y)
                if (p.count({0, y})) row = y;
        }
        if (column < 0 && b.code == 150) {
            for (int x = 0; x <= 8; ++x)
                if (p.count({x, -7})) column = x;
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_GE(column, 0);
    for (const Box& b : boxes) {
        Pixels p;
        font::GlyphPixels g = font::glyphPixels(b.code);
        for (int i = 0; i < g.count; ++i) p.insert({g.at[i].x, g.at[i].y});
        Pixels want;
        want.insert({column, row});
        for (int x = 0; x <= 8; ++x)
            if ((b.left && x <= column) || (b.right && x >= column)) want.insert({x, row});
        for (int y = -7; y <= 20; ++y)
            if ((b.up && y <= row) || (b.down && y >= row)) want.insert({column, y});
        EXPECT_EQ(p, want) << int(b.code);
    }
}

}  // namespace

// ---- marks and their letter ---------------------------------------------------

// The stacks of marks a letter takes, as Thai stores them.
std::vector<std::vector<uint8_t>> markStacks() {
    const uint8_t upperVowels[] = {217, 218, 219, 220, 221, 222};  // ิ ี ึ ื ั ็
    const uint8_t overMarks[] = {224, 225, 226, 227, 228, 235};    // ่ ้ ๊ ๋ ์ ๎
    const uint8_t lowerVowels[] = {215, 216, 205};                 // ุ ู ฺ
    std::vector<std::vector<uint8_t>> stacks = {{223}};            // ํ
    for (uint8_t v : upperVowels) {
        stacks.push_back({v});
        for (uint8_t t : overMarks)
            if (v != 222) stacks.push_back({v, t});
    }
    for (uint8_t t : overMarks) stacks.push_back({t});
    for (uint8_t l : lowerVowels) {
        stacks.push_back({l});
        for (uint8_t t : overMarks) stacks.push_back({l, t});
    }
    return stacks;
}

// Every consonant with every stack of marks, as drawText draws them: no
// pixel of a mark touches a pixel of its letter, corners counted, and the
// marks stay within the letter's own cell, clear of the cell before.  Over a
// lower vowel the letter is drawn in its footless form.
TEST_F(FontScreen, NoMarkTouchesItsLetter) {
    constexpr int X = 100;
    constexpr int Y = 100;
    for (int c = 161; c <= 204; ++c) {
        if (c == 194 || c == 196) continue;  // ฤ ฦ are vowels: they take no marks
        auto letterCode = static_cast<uint8_t>(c);
        for (const std::vector<uint8_t>& stack : markStacks()) {
            std::string name = std::to_string(c);
            bool overLowerVowel = false;
            for (uint8_t m : stack) {
                name += " " + std::to_string(m);
                overLowerVowel = overLowerVowel || m == 205 || m == 215 || m == 216;
            }
            font::GlyphPixels form = overLowerVowel ? font::footlessPixels(letterCode) : font::glyphPixels(letterCode);
            Pixels letter;
            for (int i = 0; i < form.count; ++i) letter.insert({X + form.at[i].x, Y + form.at[i].y});
            std::vector<uint8_t> text(stack.size() + 1, letterCode);
            for (std::size_t i = 0; i < stack.size(); ++i) text[i + 1] = stack[i];
            clearView();
            drawText(X, Y, codes(text));
            Pixels marks;
            for (const auto& p : inkIn(X - 16, Y - 20, X + 24, Y + 24))
                if (letter.count(p) == 0) marks.insert(p);
            EXPECT_FALSE(marks.empty()) << name;
            bool touches = false;
            for (const auto& p : marks) {
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) touches = touches || letter.count({p.first + dx, p.second + dy});
                EXPECT_TRUE(p.first >= X + 1 && p.first <= X + 7) << name << " at column " << p.first - X;
            }
            EXPECT_FALSE(touches) << name;
        }
    }
}

// ---- the pictures drawText keeps of the glyphs against their strokes -----------

// Every text below drawn both ways, each on a page of its own, must leave the
// two pages alike everywhere near the pen: with every code alone, the marks
// over letters with their own mark placing, in every colour, and with the
// glyph cut by each edge of a viewport, of the page and of an unclipped one.
std::vector<std::vector<uint8_t>> textsToCompare() {
    std::vector<std::vector<uint8_t>> texts;
    for (int c = 0; c < 256; ++c) texts.push_back({static_cast<uint8_t>(c)});
    std::vector<uint8_t> marks;
    for (int c = 0; c < 256; ++c) {
        GlyphClass cls = font::glyphClass(static_cast<uint8_t>(c));
        if (cls == GlyphClass::Mark || cls == GlyphClass::StackingMark || cls == GlyphClass::UnderlineMark)
            marks.push_back(static_cast<uint8_t>(c));
    }
    // ป ฝ ฟ ฬ move their upper marks left, ญ ฎ ฏ ฐ go footless over a lower
    // vowel, ก and ำ are the plain cases.
    const uint8_t letters[] = {161, 171, 172, 173, 174, 185, 187, 189, 202, 207};
    for (uint8_t letter : letters)
        for (uint8_t first : marks) {
            texts.push_back({letter, first});
            for (uint8_t second : marks) texts.push_back({letter, first, second});
        }
    texts.push_back({19, 161, 173, 216, 185, 232, 19, 65});  // underlined
    texts.push_back({185, 232, 207, 161});                   // a tone before the sara am
    return texts;
}

struct Window {
    const char* name;
    bool corner;  // the 64 x 64 at the page's lower right, else one inside
    bool clip;
};

void expectPicturesDrawAsStrokes(const Window& w) {
    const int maxX = graph::GetMaxX();
    const int maxY = graph::GetMaxY();
    const int x1 = w.corner ? maxX - 63 : 200;
    const int y1 = w.corner ? maxY - 63 : 100;
    auto viewport = [&] {
        graph::SetViewPort(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x1 + 63),
                           static_cast<int16_t>(y1 + 63), w.clip);
    };
    for (uint16_t page = 0; page < 2; ++page) {
        graph::SetActivePage(page);
        graph::SetViewPort(0, 0, static_cast<int16_t>(maxX), static_cast<int16_t>(maxY), true);
        graph::ClearViewPort();
    }
    // Both pages are blank again around the pen after each comparison.
    auto compareAndWipe = [&](int penX, int penY, const std::string& what) {
        const int left = std::max(0, x1 + penX - 24), right = std::min(maxX, x1 + penX + 24);
        const int top = std::max(0, y1 + penY - 24), bottom = std::min(maxY, y1 + penY + 24);
        const auto* pages = reinterpret_cast<const uint8_t*>(graph::detail::pageMemory);
        const size_t pageSize = sizeof graph::detail::pageMemory[0];
        const auto at = [&](int y) { return static_cast<size_t>(y) * static_cast<size_t>(maxX + 1) + left; };
        bool alike = true;
        for (int y = top; y <= bottom && alike; ++y)
            alike = std::memcmp(pages + at(y), pages + pageSize + at(y), static_cast<size_t>(right - left + 1)) == 0;
        EXPECT_TRUE(alike) << w.name << ": " << what << " at (" << penX << ", " << penY << ")";
        for (uint16_t page = 0; page < 2; ++page) {
            graph::SetActivePage(page);
            graph::SetViewPort(0, 0, static_cast<int16_t>(maxX), static_cast<int16_t>(maxY), true);
            graph::SetFillStyle(graph::EmptyFill, 0);
            graph::Bar(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                       static_cast<int16_t>(bottom));
        }
    };
    auto drawBoth = [&](const std::vector<uint8_t>& text, int penX, int penY, uint16_t colour) {
        for (uint16_t page = 0; page < 2; ++page) {
            graph::SetActivePage(page);
            viewport();
            graph::SetColor(colour);
            (page == 0 ? drawText : drawTextByStrokes)(static_cast<int16_t>(penX), static_cast<int16_t>(penY),
                                                       codes(text));
        }
        std::string what = "colour " + std::to_string(colour) + " codes";
        for (uint8_t c : text) what += " " + std::to_string(c);
        compareAndWipe(penX, penY, what);
    };

    const std::vector<std::vector<uint8_t>> texts = textsToCompare();
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::vector<uint8_t>& text = texts[i];
        // In the middle of the window, alone codes in every colour.
        const int colours = text.size() == 1 ? 16 : 1;
        for (int colour = 0; colour < colours; ++colour)
            drawBoth(text, 28, 28, static_cast<uint16_t>(text.size() == 1 ? colour : static_cast<int>(i % 15) + 1));
        if (text.size() > 2) continue;
        // Across each edge of the window, a pixel at a time.
        for (int d = -20; d <= 20; ++d) {
            auto colour = static_cast<uint16_t>((i + static_cast<size_t>(d + 20)) % 15 + 1);
            drawBoth(text, d, 28, colour);
            drawBoth(text, 63 + d, 28, colour);
            drawBoth(text, 28, d, colour);
            drawBoth(text, 28, 63 + d, colour);
        }
    }
}

const Window windows[] = {
    {"clipped inside the page", false, true},
    {"clipped at the page's corner", true, true},
    {"unclipped at the page's corner", true, false},
};

TEST_F(FontScreen, PicturesDrawEachTextAsItsStrokes) {
    for (const Window& w : windows) expectPicturesDrawAsStrokes(w);
}

TEST_F(MonoScreen, PicturesDrawEachTextAsItsStrokes) {
    for (const Window& w : windows) expectPicturesDrawAsStrokes(w);
}
