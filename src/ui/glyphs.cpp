// The glyph table.  Each glyph is drawn here as rows of pixels ('#' ink) with
// the row and column of its top-left character, plus shared stroke groups
// and plain strokes; at compile time the rows become horizontal runs,
// vertical runs and single pixels, so the renderer only walks strokes.
//
// Cell rows relative to the pen: ASCII rows 1..13 (capitals and digits
// 3..11, baseline 11), Thai letters -1..13 with the body in rows 3..11,
// upper marks -9..0 (vowels about -4..0, so a raised tone fits in -9..-5),
// lower marks 13..17, the underline row 14.
#include "ui/glyphs.h"

namespace font {
namespace {

// ---- shared stroke groups ----------------------------------------------

enum Group : uint8_t {
    NoGroup,
    // primitives
    TopBarRightStem,  // the square arch of ก
    RightStem,
    Ring,            // the head loop
    RingLowerRight,  // ring joined to a stroke below its right side
    RingRightSide,
    RingLowerLeft,
    RingLeftSide,
    Block,  // 2 x 2
    // line drawing
    BoxVertical,  // line drawing
    BoxVerticalUp,
    BoxVerticalDown,
    BoxHorizontal,
    BoxHorizontalLeft,
    BoxHorizontalRight,
    GroupCount
};

struct Use {
    uint8_t group;
    int8_t dx;
    int8_t dy;
};

struct Design {
    uint8_t id = 0;  // the code, or the group
    int8_t top = 0;
    int8_t left = 0;
    const char* art = nullptr;
    Stroke own[6] = {};
    uint8_t ownCount = 0;
    Use uses[4] = {};
    uint8_t useCount = 0;

    constexpr Design with(uint8_t group, int dx = 0, int dy = 0) const {
        Design d = *this;
        d.uses[d.useCount++] = {group, static_cast<int8_t>(dx), static_cast<int8_t>(dy)};
        return d;
    }
    constexpr Design hrun(int x1, int x2, int y) const { return stroke(StrokeKind::HRun, x1, x2, y); }
    constexpr Design vrun(int x, int y1, int y2) const { return stroke(StrokeKind::VRun, x, y1, y2); }
    constexpr Design stroke(StrokeKind k, int a, int b, int c) const {
        Design d = *this;
        d.own[d.ownCount++] = {k, static_cast<int8_t>(a), static_cast<int8_t>(b), static_cast<int8_t>(c)};
        return d;
    }
};

constexpr Design art(uint8_t id, int top, const char* rows, int left = 0) {
    Design d;
    d.id = id;
    d.top = static_cast<int8_t>(top);
    d.left = static_cast<int8_t>(left);
    d.art = rows;
    return d;
}
constexpr Design plain(uint8_t id) { return art(id, 0, nullptr); }

// ---- the groups ------------------------------------------------------------

constexpr Design groupDesigns[] = {
    plain(TopBarRightStem).hrun(2, 6, 3).vrun(7, 4, 11),
    plain(RightStem).vrun(7, 3, 11),
    art(Ring, 0, R"(
.#.
#.#
.#.
)"),
    plain(RingLowerRight).with(Ring).stroke(StrokeKind::Pixel, 2, 2, 0),
    plain(RingRightSide).with(RingLowerRight).stroke(StrokeKind::Pixel, 2, 0, 0),
    plain(RingLowerLeft).with(Ring).stroke(StrokeKind::Pixel, 0, 2, 0),
    plain(RingLeftSide).with(RingLowerLeft).stroke(StrokeKind::Pixel, 0, 0, 0),
    plain(Block).hrun(0, 1, 0).hrun(0, 1, 1),

    plain(BoxVertical).vrun(4, -7, 20),
    plain(BoxVerticalUp).vrun(4, -7, 7),
    plain(BoxVerticalDown).vrun(4, 7, 20),
    plain(BoxHorizontal).hrun(0, 8, 7),
    plain(BoxHorizontalLeft).hrun(0, 4, 7),
    plain(BoxHorizontalRight).hrun(4, 8, 7),
};

// ---- the glyphs ------------------------------------------------------------

#include "ui/glyph_designs.inc"

// ---- compiling the designs into strokes -------------------------------------

constexpr int MaxRows = 32;
constexpr int MaxCols = 16;

struct Grid {
    bool ink[MaxRows][MaxCols] = {};
    int rows = 0;
};

constexpr Grid parse(const char* rows) {
    Grid g;
    if (rows == nullptr) return g;
    int r = -1;
    int c = 0;
    for (const char* p = rows; *p != '\0'; ++p) {
        if (*p == '\n') {
            ++r;
            c = 0;
            continue;
        }
        if (r < 0) r = 0;  // art that does not start with a line break
        if (r >= MaxRows || c >= MaxCols) throw "glyph art too large";
        g.ink[r][c] = *p == '#';
        if (r + 1 > g.rows) g.rows = r + 1;
        ++c;
    }
    return g;
}

// The raw strings start with a line break, so row 0 of the art is the line after it.
constexpr int compile(const Design& d, Stroke* out) {
    int n = 0;
    auto emit = [&](Stroke s) {
        if (out != nullptr) out[n] = s;
        ++n;
    };
    auto i8 = [](int v) { return static_cast<int8_t>(v); };
    for (int k = 0; k < d.useCount; ++k) emit({StrokeKind::Group, i8(d.uses[k].group), d.uses[k].dx, d.uses[k].dy});
    for (int k = 0; k < d.ownCount; ++k) emit(d.own[k]);
    Grid g = parse(d.art);
    bool single[MaxRows][MaxCols] = {};
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < MaxCols;) {
            if (!g.ink[r][c]) {
                ++c;
                continue;
            }
            int e = c;
            while (e + 1 < MaxCols && g.ink[r][e + 1]) ++e;
            if (e > c) emit({StrokeKind::HRun, i8(d.left + c), i8(d.left + e), i8(d.top + r)});
            else single[r][c] = true;
            c = e + 1;
        }
    }
    for (int c = 0; c < MaxCols; ++c) {
        for (int r = 0; r < g.rows;) {
            if (!single[r][c]) {
                ++r;
                continue;
            }
            int e = r;
            while (e + 1 < g.rows && single[e + 1][c]) ++e;
            if (e > r) emit({StrokeKind::VRun, i8(d.left + c), i8(d.top + r), i8(d.top + e)});
            else emit({StrokeKind::Pixel, i8(d.left + c), i8(d.top + r), 0});
            r = e + 1;
        }
    }
    return n;
}

constexpr int totalStrokes() {
    int n = 0;
    for (const Design& d : groupDesigns) n += compile(d, nullptr);
    for (const Design& d : glyphDesigns) n += compile(d, nullptr);
    for (const Design& d : footlessDesigns) n += compile(d, nullptr);
    return n;
}

constexpr int StrokeTotal = totalStrokes();

struct Table {
    Stroke strokes[StrokeTotal] = {};
    uint16_t glyphFirst[256] = {};
    uint16_t glyphCount[256] = {};
    uint16_t groupFirst[GroupCount] = {};
    uint16_t groupCount[GroupCount] = {};
    uint16_t footlessFirst[256] = {};
    uint16_t footlessCount[256] = {};
};

constexpr Table build() {
    Table t;
    int n = 0;
    for (const Design& d : groupDesigns) {
        if (d.id == NoGroup || d.id >= GroupCount || t.groupCount[d.id] != 0) throw "bad or repeated group";
        t.groupFirst[d.id] = static_cast<uint16_t>(n);
        int k = compile(d, t.strokes + n);
        t.groupCount[d.id] = static_cast<uint16_t>(k);
        n += k;
    }
    bool seen[256] = {};
    for (const Design& d : glyphDesigns) {
        GlyphClass c = classOf(d.id);
        if (c == GlyphClass::NoGlyph || seen[d.id]) throw "glyph for a code without one, or twice";
        seen[d.id] = true;
        t.glyphFirst[d.id] = static_cast<uint16_t>(n);
        int k = compile(d, t.strokes + n);
        t.glyphCount[d.id] = static_cast<uint16_t>(k);
        n += k;
    }
    for (const Design& d : footlessDesigns) {
        if (classOf(d.id) != GlyphClass::National || t.footlessCount[d.id] != 0) throw "bad or repeated footless form";
        t.footlessFirst[d.id] = static_cast<uint16_t>(n);
        int k = compile(d, t.strokes + n);
        t.footlessCount[d.id] = static_cast<uint16_t>(k);
        n += k;
    }
    for (int code = 0; code < 256; ++code) {
        GlyphClass c = classOf(static_cast<uint8_t>(code));
        if (c != GlyphClass::NoGlyph && c != GlyphClass::Blank && !seen[code]) throw "code without its glyph";
    }
    return t;
}

constexpr Table table = build();

}  // namespace

StrokeList glyphStrokes(uint8_t code) { return {table.strokes + table.glyphFirst[code], table.glyphCount[code]}; }

StrokeList footlessStrokes(uint8_t code) {
    if (table.footlessCount[code] == 0) return glyphStrokes(code);
    return {table.strokes + table.footlessFirst[code], table.footlessCount[code]};
}

StrokeList groupStrokes(uint8_t group) {
    if (group >= GroupCount) return {table.strokes, 0};
    return {table.strokes + table.groupFirst[group], table.groupCount[group]};
}

}  // namespace font
