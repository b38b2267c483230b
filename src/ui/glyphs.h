// The font's glyph table as the renderer walks it: per code a list of
// strokes, each a run, a pixel or a shared stroke group placed at an offset.
#pragma once

#include <cstdint>

#include "ui/font.h"

namespace font {

enum class StrokeKind : uint8_t { HRun, VRun, Pixel, Group };

// HRun: columns a..b of row c.  VRun: rows b..c of column a.  Pixel: (a, b).
// Group: group a placed at (b, c).
struct Stroke {
    StrokeKind kind;
    int8_t a;
    int8_t b;
    int8_t c;
};

struct StrokeList {
    const Stroke* strokes;
    uint16_t count;
};

constexpr GlyphClass classOf(uint8_t code) {
    if (code == 32) return GlyphClass::Blank;
    if (code == 92) return GlyphClass::UnderlineMark;
    if (code >= 33 && code <= 126) return code == 96 ? GlyphClass::NoGlyph : GlyphClass::Ascii;
    if (code >= 128 && code <= 159) {
        bool gap = code == 134 || code == 141 || code == 142 || code == 145 || code == 146 || code == 148;
        return gap ? GlyphClass::NoGlyph : GlyphClass::Upper;
    }
    if (code == 205 || code == 222 || (code >= 224 && code <= 228) || code == 235) return GlyphClass::StackingMark;
    if ((code >= 161 && code <= 204) || (code >= 206 && code <= 214)) return GlyphClass::National;
    if ((code >= 215 && code <= 221) || code == 223) return GlyphClass::Mark;
    return GlyphClass::NoGlyph;
}

StrokeList glyphStrokes(uint8_t code);
StrokeList groupStrokes(uint8_t group);
// The form a letter takes over a lower vowel: ญ ฎ ฏ ฐ with their foot cut
// back so the vowel stands clear of it; any other code's own glyph.
StrokeList footlessStrokes(uint8_t code);

}  // namespace font
