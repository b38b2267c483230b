/*
 * Loads a help text with the loader used for test files and lets the user leaf through it, one
 * record to a page. showHelp opens and loads the file, shows the page count, then runs the paging
 * loop over the shared questions array, so loading has to come first. readPagingKey reduces the
 * keyboard to a few states, which the loop turns into a page number from 1 to pageCount. Esc
 * leaves at once, while going forward from the last page ends in the closing panel. A file that
 * does not open or has no pages gets a notice instead.
 */
#include "help/help_viewer.h"
#include "dos/console.h"

#include "dos/files.h"
#include "graph.h"
#include "sound/signals.h"
#include "testfile/questions.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

constexpr auto viewerTitle = thai("คำแนะนำการใช้โปรแกรม");
constexpr auto countPrefix = thaiCodes<19>("คู่มือนี้มีทั้งหมด ");
constexpr auto countSuffix = thaiCodes<5>(" หน้า");
static_assert(countPrefix.length == 19 && countPrefix.codes[18] == ' ');
static_assert(countSuffix.length == 5 && countSuffix.codes[0] == ' ');

constexpr auto legend = thaiCodes<72>("Enter,PgDn-หน้าถัดไป,PgUp-หน้าก่อน,Home-หน้าแรก,End-หน้าสุดท้าย,Esc-ออก");
static_assert(legend.length == 72);
// Its words fill the 63 cells the bar centres; blanks after them make up the 72 codes.
static_assert([] {
    uint16_t words = legend.length;
    while (words > 0 && legend.codes[words - 1] == ' ') --words;
    return charset::cellCount(TextView(legend.codes, words)) == 63;
}());

constexpr auto closingMessage = thaiCodes<21>("คำแนะนำจบเพียงเท่านี้");
constexpr auto enterLabel = thaiCodes<21>("-กลับสู่เมนูหลัก");
static_assert(closingMessage.length == 21 && enterLabel.length == 21 && enterLabel.codes[0] == '-');

constexpr auto missingLine1 = thaiCodesCentred<40>("ไม่พบแฟ้มคำแนะนำ HELP.TXT");
constexpr auto missingLine2 = thaiCodesCentred<35>("โปรดคัดลอกแฟ้มมาไว้ในโฟลเดอร์นี้");
constexpr auto emptyLine1 = thai("แฟ้มคำแนะนำ HELP.TXT");
constexpr auto emptyLine2 = thai("ไม่มีหน้าคำแนะนำให้แสดง");

// The paging keys, as pending states.
enum PendingKey : uint8_t { NoKeyPressed = 0, EscKey = 1, HomeKey = 3, EndKey = 4, PgUpKey = 5, ForwardKey = 6 };

void drawEnterKey(int outline) { drawBoxKey(230, 170, 280, 190, "Enter", 235, 175, outline); }

// A box over the menu screen with two lines and the Enter key.
void showNotice(TextView line1, TextView line2) {
    attentionSignal();
    drawFramedPanel(180, 100, 460, 225, 8, 7, 0, 2);
    setDrawColour(1);
    drawText(textCentreX(line1), 125, line1);
    drawText(textCentreX(line2), 148, line2);
    drawEnterKey(2);
    setDrawColour(6);
    drawText(283, 175, enterLabel);
    waitForCharacter(13);
}

void showSummary(int16_t pageCount) {
    drawCountNotice(220, viewerTitle, countPrefix, pageCount, countSuffix);
    dos::delay(2000);  // keys pressed meanwhile wait for the paging loop
}

// An extended key arrives as two reads, 0 and then its scan code: PgDn gives 0, 81. The second
// read is made only after a 0, so a typed "Q", whose character is also 81, does not count as PgDn.
// Keys without a meaning here are dropped and the wait goes on.
PendingKey readPagingKey() {
    for (;;) {
        uint8_t c = dos::readKey();
        if (c == 27) return EscKey;
        if (c == 13) return ForwardKey;
        if (c != 0) continue;
        switch (dos::readKey()) {
            case 71: return HomeKey;
            case 79: return EndKey;
            case 73: return PgUpKey;
            case 81: return ForwardKey;
            default: break;
        }
    }
}

void showClosingPanel() {
    drawFramedPanel(190, 120, 450, 225, 8, 7, 0, 5);
    setDrawColour(14);
    drawText(textCentreX(closingMessage), 145, closingMessage);
    drawEnterKey(5);
    setDrawColour(15);
    drawText(283, 175, enterLabel);
    waitForCharacter(13);
}

}  // namespace

void drawHelpPage(const QuestionRecord& page, int16_t number) {
    setDrawColour(3);
    clearScreenFramed();
    drawHeaderBar(viewerTitle, "HELP.TXT", number);
    setDrawColour(14);
    drawText(18, 45, page.lines[1]);
    for (int k = 2; k <= LinesPerQuestion; ++k)
        drawText(isOptionLine(page.lines[k]) ? 42 : 18, static_cast<int16_t>(28 * k + 17), page.lines[k]);
    setDrawColour(3);
    drawTitleBar(63, 4, 315, 635, 345, legend);
}

void showHelp(dos::File& file, const char* fileName) {
    dos::assign(file, fileName);
    if (!openIfThere(file)) {
        showNotice(missingLine1, missingLine2);
        return;
    }
    // Cleared before the load, so that a flag left set by an earlier file cannot make this one
    // count as empty.
    testFileEmpty = false;
    int16_t pageCount = loadOpenTestFile(file);
    if (testFileEmpty || pageCount < 1) {
        // Nothing was loaded: never page through records of an earlier load.
        showNotice(emptyLine1, emptyLine2);
        return;
    }
    showSummary(pageCount);

    int16_t page = 1;
    bool noRedraw = false;
    while (page <= pageCount) {
        QuestionRecord shown = questions[page];
        // Lasts for one pass only: Home on page 1, for example, sets it, the next pass leaves the
        // screen as it is, and the key after that draws normally again.
        if (noRedraw) noRedraw = false;
        else drawHelpPage(shown, page);
        switch (readPagingKey()) {
            case EscKey: return;
            case HomeKey:
                if (page > 1) page = 1;
                else noRedraw = true;
                break;
            case EndKey:
                if (page < pageCount) page = pageCount;
                else noRedraw = true;
                break;
            case PgUpKey:
                if (page > 1) --page;
                else noRedraw = true;
                break;
            // ForwardKey. On the last page this takes page to pageCount + 1, which ends the loop
            // and leads to the closing panel.
            default: ++page; break;
        }
    }
    showClosingPanel();
}
