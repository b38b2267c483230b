/*
 * Asks for a name in a box and judges it key by key, so the name never holds a code that may not
 * stand where it is. askLearnerName draws the fixed box once and then loops: a key goes through
 * layoutCode to a font code, nameRefusal checks that code against the name so far, and the code is
 * either added, with the field drawn anew, or answered with a sound and a red message. Typing and
 * Backspace work at the end of the name; the caret cannot be moved. The checks look back at most
 * two codes, which is enough because everything before has already passed them.
 */
#include "records/name_box.h"

#include "graph.h"
#include "records/keyboard_layout.h"
#include "sound/signals.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

// The count 34 is given again to drawTitleBar in drawBox, so the two change together.
constexpr auto boxTitle = thaiCells<34>("โปรดพิมพ์ชื่อ-นามสกุลของผู้สอบ");
constexpr auto fieldLabel = thai("ชื่อ");
constexpr auto switchAction = thai("-สลับไทย/อังกฤษ");
constexpr auto layoutLabel = thai("แป้นพิมพ์: ");
constexpr auto thaiLayoutText = thaiCodes<10>("ภาษาไทย");
constexpr auto englishLayoutText = thaiCodes<10>("ภาษาอังกฤษ");
constexpr auto startAction = thai("-เริ่มทำข้อสอบ");
constexpr auto backAction = thai("-กลับสู่เมนูหลัก");

constexpr auto notInNamesText = thai("ชื่อใช้ได้เฉพาะตัวอักษร ตัวเลข ช่องว่าง . และ -");
constexpr auto markWithoutLetterText = thai("สระหรือวรรณยุกต์นี้ต้องตามหลังพยัญชนะ");
constexpr auto fieldFullText = thai("ชื่อยาวเต็มช่องแล้ว");
constexpr auto blankNameText = thai("โปรดพิมพ์ชื่อก่อนกด Enter");

// The box and what stands in it (layout coordinates).
constexpr int16_t BoxLeft = 100, BoxTop = 90, BoxRight = 540, BoxBottom = 285;
constexpr int16_t FieldX = NameFieldX, FieldY = NameFieldY;
constexpr int16_t FieldLeft = NameFieldLeft, FieldTop = NameFieldTop, FieldRight = NameFieldRight,
                  FieldBottom = NameFieldBottom;
constexpr int16_t MessageY = NameMessageY;
constexpr int16_t LegendX = 124, SwitchY = 210, KeysY = 242;
constexpr int16_t LayoutTextX = 330;
static_assert(FieldRight <= BoxRight - 14);
// A message runs from x 124 to at most 528, which leaves room for 50 cells.
static_assert(LegendX + 8 * charset::cellCount(notInNamesText) <= BoxRight - 12);
static_assert(LegendX + 8 * charset::cellCount(markWithoutLetterText) <= BoxRight - 12);
static_assert(LayoutTextX + 8 * (charset::cellCount(layoutLabel) + charset::cellCount(englishLayoutText)) <=
              BoxRight - 12);
// The label's 8 cells put the layout's name at 330 + 64 = 394; a label of another width needs
// another NameLayoutX.
static_assert(NameLayoutX == LayoutTextX + 8 * charset::cellCount(layoutLabel) && NameLayoutY == SwitchY + 5);
// A message's marks stay between the field and the keys.
static_assert(MessageY - 14 > FieldBottom && MessageY + 17 < SwitchY);
static_assert(LegendX + 53 + 8 * charset::cellCount(switchAction) < LayoutTextX);

uint8_t textColour() { return monochrome ? 15 : 1; }

// The codes that can carry a mark: the run 161 to 204 and two codes that lie outside it.
bool isConsonant(uint8_t c) { return (c >= 161 && c <= 204) || c == 144 || c == 147; }
// Vowel marks over or under a letter, maitaikhu and nikhahit among them.
bool isVowelMark(uint8_t c) { return c == 205 || (c >= 215 && c <= 223); }
// Tone marks and thanthakhat: over a letter, or over its vowel mark.
bool isToneMark(uint8_t c) { return c >= 224 && c <= 228; }
constexpr uint8_t SaraAm = 207;
constexpr uint8_t Maitaikhu = 222;

// Code 0, which layoutCode gives for a key without a character, is in none of these groups and so
// is refused like a wrong character.
bool isNameCode(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c == ' ' || c == '.' || c == '-') return true;
    if ((c >= 128 && c <= 133) || (c >= 135 && c <= 138)) return true;  // Thai digits
    if (c == 140) return true;                                          // lakkhangyao, after ru and lu
    if (isConsonant(c)) return true;
    if (c == 206 || (c >= 207 && c <= 213)) return true;  // vowels that take a cell
    return isVowelMark(c) || isToneMark(c);
}

// Counts from the end, 1 being the last code. A name that is too short gives 0, which is no
// consonant and no mark, so the start of a name needs no test of its own.
uint8_t codeBefore(TextView name, int back) {
    return name.length >= back ? name[name.length - static_cast<uint16_t>(back)] : uint8_t{0};
}

}  // namespace

// The first rule that fails gives the answer: the kind of code, then its place, then the room
// left. A misplaced mark in a full field is therefore reported as misplaced, not as a full field.
NameRefusal nameRefusal(TextView name, uint8_t code) {
    if (!isNameCode(code)) return NameRefusal::NotInNames;
    const uint8_t previous = codeBefore(name, 1);
    // The consonant must stand directly before, so a letter takes one vowel mark at most, and that
    // mark must be typed before the tone mark.
    if (isVowelMark(code) && !isConsonant(previous)) return NameRefusal::MarkWithoutLetter;
    if (isToneMark(code)) {
        // A tone mark may stand on a vowel mark that has its consonant: 161, 215, 224 passes.
        // After Maitaikhu it is refused, as in 161, 222, 224.
        bool overVowel = isVowelMark(previous) && previous != Maitaikhu && isConsonant(codeBefore(name, 2));
        if (!isConsonant(previous) && !overVowel) return NameRefusal::MarkWithoutLetter;
    }
    if (code == SaraAm) {
        // Here the tone mark comes first: 161, 224, 207 passes. 161, 215, 224, 207 is refused,
        // because the code before the tone mark is a vowel mark and not a consonant.
        bool afterTone = isToneMark(previous) && isConsonant(codeBefore(name, 2));
        if (!isConsonant(previous) && !afterTone) return NameRefusal::MarkWithoutLetter;
    }
    if (name.length >= NameCodes) return NameRefusal::FieldFull;
    // A mark takes no cell of its own, so with 40 cells filled another letter is refused while a
    // mark can still go over the last one.
    if (!charset::isMark(code) && charset::cellCount(name) >= NameCells) return NameRefusal::FieldFull;
    return NameRefusal::None;
}

bool hasName(TextView name) {
    for (uint16_t i = 0; i < name.length; ++i)
        if (name[i] != ' ') return true;
    return false;
}

namespace {

void fillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    graph::SetFillStyle(graph::SolidFill, colour);
    graph::Bar(x1, y1, x2, y2);
}

// The field: the name as drawText draws it, marks over their letters, and
// the caret in the cell where the next letter goes.
void drawField(TextView name) {
    // The bar stays one pixel inside the frame, which drawBox draws once and nothing draws again.
    // The whole field is painted for each change, so a mark or letter taken off leaves no trace.
    fillBar(FieldLeft + 1, FieldTop + 1, FieldRight - 1, FieldBottom - 1, 0);
    setWhite();
    drawText(FieldX, FieldY, name);
    // The caret's place is counted in cells, not codes, since marks add no width. After 40 cells
    // it stands at x 156 + 320 = 476, still inside the frame.
    drawCursorBlock(static_cast<int16_t>(FieldX + 8 * charset::cellCount(name)), FieldY, false);
}

// The face of the box behind a line of text, from `above` rows over it to
// `below` rows under it (marks reach 14 rows up and 17 down).
void clearLine(int16_t x1, int16_t x2, int16_t y, int above, int below) {
    fillBar(x1, static_cast<int16_t>(y - above), x2, static_cast<int16_t>(y + below), monochrome ? 0 : 7);
}
void clearMessage() { clearLine(LegendX, BoxRight - 12, MessageY, 14, 17); }

void drawMessage(TextView message) {
    clearMessage();
    setDrawColour(4);
    drawText(LegendX, MessageY, message);
}

// Which layout is on, its name in red.
void drawLayout(KeyboardLayout layout) {
    constexpr int16_t x = NameLayoutX;
    // The wipe starts at the name, so the label to its left stays. It reaches 9 rows up rather
    // than the 14 of a message, to begin at row 206, where the message line ends.
    clearLine(x, BoxRight - 12, NameLayoutY, 9, 14);
    setDrawColour(4);
    drawText(x, NameLayoutY, layout == KeyboardLayout::Thai ? TextView(thaiLayoutText) : TextView(englishLayoutText));
}

void drawBox() {
    attentionSignal();
    drawFramedPanel(BoxLeft, BoxTop, BoxRight, BoxBottom, 3, 11, 0, 7);
    setDrawColour(14);
    drawTitleBar(34, BoxLeft + 12, BoxTop + 8, BoxRight - 12, BoxTop + 38, boxTitle);
    setDrawColour(textColour());
    drawText(LegendX, FieldY, fieldLabel);
    setDrawColour(textColour());
    drawRect(FieldLeft, FieldTop, FieldRight, FieldBottom);

    drawBoxKey(LegendX, SwitchY, LegendX + 50, SwitchY + 20, "  ~  ", LegendX + 5, SwitchY + 5, 3);
    setDrawColour(textColour());
    drawText(LegendX + 53, SwitchY + 5, switchAction);
    drawText(LayoutTextX, SwitchY + 5, layoutLabel);
    drawBoxKey(LegendX, KeysY, LegendX + 50, KeysY + 20, "Enter", LegendX + 5, KeysY + 5, 3);
    setDrawColour(textColour());
    drawText(LegendX + 53, KeysY + 5, startAction);
    drawBoxKey(LayoutTextX, KeysY, LayoutTextX + 50, KeysY + 20, " Esc ", LayoutTextX + 5, KeysY + 5, 3);
    setDrawColour(textColour());
    drawText(LayoutTextX + 53, KeysY + 5, backAction);
}

// None gives an empty text; askLearnerName asks for a text only after a refusal.
TextView refusalText(NameRefusal refusal) {
    switch (refusal) {
        case NameRefusal::NotInNames: return notInNamesText;
        case NameRefusal::MarkWithoutLetter: return markWithoutLetterText;
        case NameRefusal::FieldFull: return fieldFullText;
        case NameRefusal::None: break;
    }
    return {};
}

}  // namespace

// The name is emptied first, so an earlier one is not offered again. After Esc it still holds what
// was typed, so the caller must go by the result. An accepted name keeps its blanks at either end.
bool askLearnerName(LearnerName& name) {
    name.clear();
    KeyboardLayout layout = KeyboardLayout::English;
    drawBox();
    drawLayout(layout);
    drawField(name);
    bool messageShown = false;
    auto tell = [&](TextView message) {
        drawMessage(message);
        messageShown = true;
    };
    for (;;) {
        readKeyPair();
        if (keyChar == keys::Esc) return false;
        if (keyChar == keys::Enter) {
            if (hasName(name)) return true;
            attentionSignal();
            tell(blankNameText);
            continue;
        }
        if (keyChar == keys::Backspace) {
            if (name.empty()) {
                attentionSignal();
                continue;
            }
            // Takes off one code, not one cell: a letter with a vowel mark and a tone mark needs
            // three presses, the tone mark going first.
            name.pop();
        } else if (keyScan == ScanGrave && keyChar != 0) {
            // The key is known by its place, so it switches back from either layout, with or
            // without Shift. The name keeps its codes, and a message on the screen stays, as
            // nothing was typed.
            layout = layout == KeyboardLayout::Thai ? KeyboardLayout::English : KeyboardLayout::Thai;
            drawLayout(layout);
            continue;
        } else {
            // An extended key (character 0) and the control keys give no code.
            uint8_t code = keyChar >= ' ' ? layoutCode(layout, keyScan, keyChar) : uint8_t{0};
            // Checked before anything is added, so a refused key leaves both the name and the
            // drawn field as they were.
            NameRefusal refusal = nameRefusal(name, code);
            if (refusal != NameRefusal::None) {
                if (refusal == NameRefusal::FieldFull) attentionSignal();
                else rejectionClick();
                tell(refusalText(refusal));
                continue;
            }
            name.push(code);
        }
        // Reached only when a code was added or taken off; the other branches go back to the top
        // or return. The message thus stays until the name changes.
        if (messageShown) {
            clearMessage();
            messageShown = false;
        }
        drawField(name);
    }
}
