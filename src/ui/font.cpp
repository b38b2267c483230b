#include "ui/font.h"

#include <algorithm>
#include <cstring>

#include "graph.h"
#include "ui/display.h"
#include "ui/glyphs.h"

namespace {

constexpr uint8_t UnderlineSwitch = 19;
constexpr uint8_t UnderlineMarkCode = 92;
constexpr uint8_t SaraAm = 207;

constexpr int16_t plus(int16_t a, int b) { return static_cast<int16_t>(a + b); }

bool isMark(uint8_t code) {
    font::GlyphClass cls = font::glyphClass(code);
    return cls == font::GlyphClass::Mark || cls == font::GlyphClass::StackingMark ||
           cls == font::GlyphClass::UnderlineMark;
}
constexpr bool isLowerMark(uint8_t code) { return code == 205 || code == 215 || code == 216; }

// Upper marks over the tall stems of po pla, fo fa, fo fan and lo chula are
// drawn this far left, and what stacks on them with them, so that none of
// them touches the stem, as the shifted-left mark forms of Thai type do.
constexpr int upperMarkShift(uint8_t letter) {
    return letter == 185 || letter == 187 || letter == 189 || letter == 202 ? 1 : 0;
}
// Yo ying, do chada, to patak and tho than take their footless form over a
// lower vowel; under the two that keep part of the foot the vowel drops a row.
constexpr bool hasFootlessForm(uint8_t letter) { return letter >= 171 && letter <= 174; }
constexpr int lowerMarkDrop(uint8_t letter) { return letter == 172 || letter == 173 ? 1 : 0; }

void drawStrokes(font::StrokeList list, int16_t x, int16_t y) {
    for (uint16_t i = 0; i < list.count; ++i) {
        const font::Stroke& s = list.strokes[i];
        switch (s.kind) {
            case font::StrokeKind::HRun: hRun(plus(x, s.a), plus(x, s.b), plus(y, s.c)); break;
            case font::StrokeKind::VRun: vRun(plus(x, s.a), plus(y, s.b), plus(y, s.c)); break;
            case font::StrokeKind::Pixel: plotPixel(plus(x, s.a), plus(y, s.b)); break;
            case font::StrokeKind::Group:
                // A group's offsets add to the current ones, so nested groups land relative to the
                // glyph that uses them.
                drawStrokes(font::groupStrokes(static_cast<uint8_t>(s.a)), plus(x, s.b), plus(y, s.c));
                break;
        }
    }
}

// ---- glyphs as pictures -------------------------------------------------------
//
// Walking a glyph's strokes costs a call and a clip per stroke, and the
// strokes overlap; drawn in one colour, a glyph is only its set of pixels.
// So each glyph is turned once, at its first use, into a small picture of
// byte masks, put in one go wherever it lies inside the clipping area; near
// an edge it is drawn by its strokes.

// The pixels of one glyph on a grid of 64 x 64 around the pen.
struct Grid {
    static constexpr int Origin = 32;
    uint64_t rows[64] = {};
    bool outside = false;

    void set(int x, int y) {
        x += Origin;
        y += Origin;
        if (x < 0 || x > 63 || y < 0 || y > 63) {
            outside = true;
            return;
        }
        rows[y] |= uint64_t{1} << x;
    }
    void add(font::StrokeList list, int x, int y) {
        for (uint16_t i = 0; i < list.count; ++i) {
            const font::Stroke& s = list.strokes[i];
            switch (s.kind) {
                case font::StrokeKind::HRun:
                    for (int c = s.a; c <= s.b; ++c) set(x + c, y + s.c);
                    break;
                case font::StrokeKind::VRun:
                    for (int r = s.b; r <= s.c; ++r) set(x + s.a, y + r);
                    break;
                case font::StrokeKind::Pixel: set(x + s.a, y + s.b); break;
                case font::StrokeKind::Group:
                    add(font::groupStrokes(static_cast<uint8_t>(s.a)), x + s.b, y + s.c);
                    break;
            }
        }
    }
};

struct GlyphPicture {
    bool built = false;
    bool drawn = false;  // a picture to put: else (blank, or too big) the strokes
    int8_t left = 0, top = 0;
    uint8_t rows = 0, words = 0;  // as graph::PutMasked takes them
    uint16_t first = 0;           // its masks in the pool
};

// The masks of the glyphs built so far, one after another, so that a start
// touches only as much of it as the glyphs it draws need.
constexpr int MaxRows = 32;
constexpr int PictureCount = 256 + 4;
uint64_t maskPool[PictureCount * MaxRows * 2];
int poolUsed = 0;

void build(GlyphPicture& out, font::StrokeList list) {
    out.built = true;
    Grid grid;
    grid.add(list, 0, 0);
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y) {
        const uint64_t bits = grid.rows[y];
        if (bits == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int lowest = 0;
        while (((bits >> lowest) & 1u) == 0) ++lowest;
        int highest = 63;
        while (((bits >> highest) & 1u) == 0) --highest;
        left = std::min(left, lowest);
        right = std::max(right, highest);
    }
    if (grid.outside || bottom < 0) return;
    const int words = (right - left) / 8 + 1;
    const int rows = bottom - top + 1;
    if (words > 2 || rows > MaxRows) return;
    out.drawn = true;
    out.left = static_cast<int8_t>(left - Grid::Origin);
    out.top = static_cast<int8_t>(top - Grid::Origin);
    out.rows = static_cast<uint8_t>(rows);
    out.words = static_cast<uint8_t>(words);
    out.first = static_cast<uint16_t>(poolUsed);
    for (int r = 0; r < rows; ++r) {
        const uint64_t bits = grid.rows[top + r] >> left;
        uint8_t bytes[16] = {};
        for (int c = 0; c < 8 * words; ++c) bytes[c] = ((bits >> c) & 1u) != 0 ? 0xFF : 0;
        std::memcpy(&maskPool[poolUsed], bytes, sizeof(uint64_t) * static_cast<size_t>(words));
        poolUsed += words;
    }
}

constexpr uint8_t FirstFootless = 171;
GlyphPicture pictures[PictureCount];

void drawPicture(GlyphPicture& picture, font::StrokeList list, int16_t x, int16_t y) {
    if (!picture.built) build(picture, list);
    if (picture.drawn && graph::PutMasked(plus(x, picture.left), plus(y, picture.top), picture.rows, picture.words,
                                          &maskPool[picture.first], graph::GetColor()))
        return;
    drawStrokes(list, x, y);
}

// The two ways of drawing a glyph: from its picture, and stroke by stroke.
struct ByPicture {
    static void glyph(uint8_t code, int16_t x, int16_t y) {
        drawPicture(pictures[code], font::glyphStrokes(code), x, y);
    }
    static void footless(uint8_t code, int16_t x, int16_t y) {
        if (code < FirstFootless || code >= FirstFootless + 4) {
            glyph(code, x, y);
            return;
        }
        drawPicture(pictures[256 + code - FirstFootless], font::footlessStrokes(code), x, y);
    }
};

struct ByStrokes {
    static void glyph(uint8_t code, int16_t x, int16_t y) { drawStrokes(font::glyphStrokes(code), x, y); }
    static void footless(uint8_t code, int16_t x, int16_t y) { drawStrokes(font::footlessStrokes(code), x, y); }
};

}  // namespace

namespace font {

GlyphClass glyphClass(uint8_t code) { return classOf(code); }

bool isMeasured(uint8_t code) {
    // Codes 128 to 159 do not count even where they have a glyph, so they neither widen a centred
    // text nor get underlined.
    return (code >= 32 && code <= 126 && code != 92 && code != 96) || (code >= 160 && code <= 214);
}

namespace {

void collect(StrokeList list, int x, int y, GlyphPixels& out) {
    auto add = [&](int px, int py) {
        for (int k = 0; k < out.count; ++k)
            if (out.at[k].x == px && out.at[k].y == py) return;
        if (out.count < GlyphPixels::Capacity) out.at[out.count++] = {static_cast<int8_t>(px), static_cast<int8_t>(py)};
    };
    for (uint16_t i = 0; i < list.count; ++i) {
        const Stroke& s = list.strokes[i];
        switch (s.kind) {
            case StrokeKind::HRun:
                for (int c = s.a; c <= s.b; ++c) add(x + c, y + s.c);
                break;
            case StrokeKind::VRun:
                for (int r = s.b; r <= s.c; ++r) add(x + s.a, y + r);
                break;
            case StrokeKind::Pixel: add(x + s.a, y + s.b); break;
            case StrokeKind::Group: collect(groupStrokes(static_cast<uint8_t>(s.a)), x + s.b, y + s.c, out); break;
        }
    }
}

}  // namespace

GlyphPixels glyphPixels(uint8_t code) {
    GlyphPixels out;
    collect(glyphStrokes(code), 0, 0, out);
    return out;
}

GlyphPixels footlessPixels(uint8_t code) {
    GlyphPixels out;
    collect(footlessStrokes(code), 0, 0, out);
    return out;
}

}  // namespace font

void plotPixel(int16_t x, int16_t y) { graph::PutPixel(x, y, graph::GetColor()); }

void hRun(int16_t x1, int16_t x2, int16_t y) { graph::PutRow(x1, x2, y, graph::GetColor()); }

void vRun(int16_t x, int16_t y1, int16_t y2) {
    uint16_t colour = graph::GetColor();
    for (int y = y1; y <= y2; ++y) graph::PutPixel(x, static_cast<int16_t>(y), colour);
}

void drawCursorBlock(int16_t x, int16_t y, bool full) {
    for (int row = full ? 3 : 10; row <= 11; ++row) hRun(plus(x, 1), plus(x, 7), plus(y, row));
}

namespace {

template <typename Draw>
void drawGlyphWith(uint8_t code, uint8_t previousCode, int16_t& x, int16_t& y) {
    using font::GlyphClass;
    GlyphClass cls = font::glyphClass(code);
    switch (cls) {
        case GlyphClass::Blank:
        case GlyphClass::NoGlyph: return;
        case GlyphClass::Ascii:
        case GlyphClass::Upper:
        case GlyphClass::National: Draw::glyph(code, x, y); return;
        case GlyphClass::UnderlineMark:
        case GlyphClass::Mark:
            x = plus(x, -8);
            Draw::glyph(code, x, y);
            return;
        case GlyphClass::StackingMark: {
            // Over a sara am the mark goes above its ring, which stands over
            // the cell before the sara am; over an upper vowel it goes above that.
            bool afterSaraAm = previousCode == SaraAm;
            bool afterUpperMark = previousCode >= 217 && previousCode <= 222;
            if (afterSaraAm) {
                y = plus(y, -5);
                x = plus(x, -8);
            } else if (afterUpperMark) {
                y = plus(y, -5);
            }
            x = plus(x, -8);
            Draw::glyph(code, x, y);
            if (afterSaraAm) {
                y = plus(y, 5);
                x = plus(x, 8);
            } else if (afterUpperMark) {
                y = plus(y, 5);
            }
            return;
        }
    }
}

template <typename Draw>
void drawTextWith(int16_t x, int16_t y, TextView text) {
    uint8_t codes[MaxTextCodes];
    uint16_t length = text.length < MaxTextCodes ? text.length : MaxTextCodes;
    for (uint16_t i = 0; i < length; ++i) codes[i] = text[i];
    auto colour = static_cast<uint8_t>(graph::GetColor());

    // Text converted from Unicode keeps a tone mark before the sara am; the
    // glyphs want the sara am first so the tone can sit above its ring.
    for (uint16_t i = 1; i < length; ++i) {
        if (codes[i] == SaraAm && codes[i - 1] >= 224 && codes[i - 1] <= 227) {
            codes[i] = codes[i - 1];
            codes[i - 1] = SaraAm;
        }
    }

    uint8_t drawn[MaxTextCodes];
    uint16_t count = 0;
    bool underline = false;
    for (uint16_t i = 0; i < length && count < MaxTextCodes; ++i) {
        if (codes[i] == UnderlineSwitch) {
            underline = !underline;
            continue;
        }
        drawn[count++] = codes[i];
        if (underline && font::isMeasured(codes[i]) && count < MaxTextCodes) drawn[count++] = UnderlineMarkCode;
    }

    uint8_t previous = 32;
    uint8_t letter = 32;  // the code the marks since it stand over
    for (uint16_t i = 0; i < count; ++i) {
        setDrawColour(colour);
        uint8_t code = drawn[i];
        int dx = 0;
        int dy = 0;
        if (!isMark(code)) {
            letter = code;
            bool overLowerVowel = false;
            for (uint16_t j = i + 1; j < count && isMark(drawn[j]); ++j) overLowerVowel |= isLowerMark(drawn[j]);
            if (overLowerVowel && hasFootlessForm(code)) {
                Draw::footless(code, x, y);
                x = plus(x, 8);
                previous = code;
                continue;
            }
        } else if (isLowerMark(code)) {
            dy = lowerMarkDrop(letter);
        } else if (code != UnderlineMarkCode) {
            dx = -upperMarkShift(letter);
        }
        x = plus(x, dx);
        y = plus(y, dy);
        drawGlyphWith<Draw>(code, previous, x, y);
        x = plus(x, 8 - dx);
        y = plus(y, -dy);
        previous = code;
    }
}

}  // namespace

void drawGlyph(uint8_t code, uint8_t previousCode, int16_t& x, int16_t& y) {
    drawGlyphWith<ByPicture>(code, previousCode, x, y);
}

// Half of n cells of 8 pixels is 4n: 10 cells start at 280 and end at 360.
int16_t centreX(int16_t n) { return static_cast<int16_t>(320 - 4 * n); }

int16_t textCentreX(TextView text) {
    int n = 0;
    uint16_t length = text.length < MaxTextCodes ? text.length : MaxTextCodes;
    for (uint16_t i = 0; i < length; ++i) n += font::isMeasured(text[i]) ? 1 : 0;
    return centreX(static_cast<int16_t>(n));
}

void drawText(int16_t x, int16_t y, TextView text) { drawTextWith<ByPicture>(x, y, text); }

void drawTextByStrokes(int16_t x, int16_t y, TextView text) { drawTextWith<ByStrokes>(x, y, text); }
