/*
 * Edits one line of letters and digits drawn straight onto the graphics screen. Each pass of
 * editLine draws the cursor, waits for an accepted key, and on anything but Enter adds or takes
 * back one character. The pen x and the text move together, so at the top of the loop x is startX
 * plus 8 for each character held.
 */
#include "choice/line_editor.h"

#include "dos.h"
#include "graph.h"
#include "sound/signals.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

constexpr uint8_t Backspace = 8;
constexpr uint8_t Enter = 13;
constexpr int16_t Cell = 8;

bool isLetterOrDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next key the editor takes; every other key clicks.  An extended key
// is read with its scan code, so that code is never taken for a character.
uint8_t readAcceptedKey() {
    for (;;) {
        uint8_t c = dos::readKey();
        if (c == 0) {
            dos::readKey();
        } else if (isLetterOrDigit(c) || c == Backspace || c == Enter) {
            return c;
        }
        rejectionClick();
    }
}

void drawCode(uint8_t code, uint8_t previous, int16_t x, int16_t y) { drawGlyph(code, previous, x, y); }

}  // namespace

void editLine(int16_t startX, int16_t y, int16_t rightBound, FixedString<MaxLineLength>& text) {
    text.clear();
    // Wiping is drawing in black, so the caller's colour is kept to be set again afterwards.
    auto colour = static_cast<uint8_t>(graph::GetColor());
    int16_t x = startX;
    auto erase = [&](auto draw) {
        setBlack();
        draw();
        setDrawColour(colour);
    };
    auto previous = [&]() { return text.empty() ? uint8_t{0} : text[text.length - 1u]; };

    for (;;) {
        drawCursorBlock(x, y, false);
        uint8_t c = readAcceptedKey();
        if (c == Enter) break;
        if (c == Backspace) {
            if (text.empty()) {
                attentionSignal();
                continue;
            }
            erase([&] { drawCursorBlock(x, y, false); });
            x = static_cast<int16_t>(x - Cell);
            // Read before the pop; afterwards previous() gives the same neighbour the glyph was
            // drawn with.
            uint8_t last = previous();
            text.pop();
            erase([&] { drawCode(last, previous(), x, y); });
            continue;
        }
        erase([&] { drawCursorBlock(x, y, false); });
        drawCode(c, previous(), x, y);
        x = static_cast<int16_t>(x + Cell);
        // With startX 130 and bound 194 the eighth character ends at 194 and stays; the ninth
        // reaches 202 and is wiped.
        if (x > rightBound || text.length >= MaxLineLength) {
            x = static_cast<int16_t>(x - Cell);
            attentionSignal();
            erase([&] { drawCode(c, previous(), x, y); });
        } else {
            text.push(c);
        }
    }
    erase([&] { drawCursorBlock(x, y, false); });
}
