// The program's own bitmap font and its text renderer.  Every text on the
// screen is drawn here with single pixels in the current drawing colour, so
// texts take the screen's colour and are clipped by the viewport.
#pragma once

#include <cstdint>

#include "ui/text.h"

// Texts longer than this are cut to their first MaxTextCodes codes.
inline constexpr uint16_t MaxTextCodes = 160;

// Marks stand over the cell before them, but for two cases taken from the
// letter they stand on: over ป ฝ ฟ ฬ the upper marks and their stack are
// drawn a pixel left, clear of the tall stem, and ญ ฎ ฏ ฐ take their
// footless form over a lower vowel (which drops a row under ฎ ฏ).
void drawText(int16_t x, int16_t y, TextView text);
// The same, every glyph drawn stroke by stroke as the glyph table has it
// rather than from the picture drawText keeps of each glyph: what those
// pictures are checked against.
void drawTextByStrokes(int16_t x, int16_t y, TextView text);
// One code at the pen; a mark leaves x one cell (8) smaller, y never changes.
// The caller adds 8 to x after every code.  It knows only the code before,
// so it draws neither of drawText's two letter-dependent forms.
void drawGlyph(uint8_t code, uint8_t previousCode, int16_t& x, int16_t& y);

// The x at which a text of n cells stands centred on the 640-pixel layout.
int16_t centreX(int16_t n);
int16_t textCentreX(TextView text);

void plotPixel(int16_t x, int16_t y);
void hRun(int16_t x1, int16_t x2, int16_t y);
void vRun(int16_t x, int16_t y1, int16_t y2);
// The line editor's cursor: a block (full) or a bar at the foot of the cell.
void drawCursorBlock(int16_t x, int16_t y, bool full);

namespace font {

enum class GlyphClass : uint8_t {
    Blank,          // 32
    Ascii,          // the ASCII glyphs
    Upper,          // 128..159 that have a glyph
    National,       // the Thai letters and vowels that take a cell
    UnderlineMark,  // 92
    Mark,           // drawn over the previous cell
    StackingMark,   // likewise, raised over a mark or a sara am
    NoGlyph,
};

GlyphClass glyphClass(uint8_t code);
// Counted by textCentreX and underlined under code 19.
bool isMeasured(uint8_t code);

// The pixels one code draws, as offsets from the pen (for a mark, from the
// pen after it stepped back; before any raising of a stacking mark).
struct GlyphPixels {
    static constexpr int Capacity = 128;
    struct Point {
        int8_t x;
        int8_t y;
    };
    int count = 0;
    Point at[Capacity] = {};
};
GlyphPixels glyphPixels(uint8_t code);
// The same for the form a letter takes over a lower vowel (ญ ฎ ฏ ฐ cut
// back at the foot; any other code as glyphPixels).
GlyphPixels footlessPixels(uint8_t code);

}  // namespace font
