/*
 * Runs the screen on which the user types the name of a test file. chooseTestFile first probes
 * that the directory can be written, draws the dialog and the file list, and then loops: the typed
 * line is upper-cased, given the extension .TST and tried by opening it. A missing file brings up
 * a box over the dialog and the loop goes round again. It ends when a file is found, which alone
 * sets menuItem, or when 0 is typed.
 */
#include "choice/choose_file.h"
#include "dos/console.h"

#include "choice/line_editor.h"
#include "dos/critical_error.h"
#include "dos/files.h"
#include "graph.h"
#include "shell/shell.h"
#include "sound/signals.h"
#include "testfile/file_list.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

constexpr auto dialogTitle = thaiCodes<15>("เลือกแฟ้มข้อสอบ");
constexpr auto instruction1 = thaiCodes<92>("พิมพ์ชื่อแฟ้มข้อสอบที่ต้องการ ยาว 2 ถึง 8 ตัวอักษร เช่น TEST1 (ไม่ต้องพิมพ์นามสกุล .TST)");
constexpr auto instruction2 = thaiCodes<46>("ถ้าไม่เปลี่ยนแฟ้ม โปรดกดแป้น Enter หลังพิมพ์ 0");
constexpr auto inputLabel = thaiCodes<12>("ใส่ชื่อแฟ้ม:");
constexpr auto listHeading = thaiCodesCentred<41>("รายชื่อแฟ้มข้อสอบที่มีอยู่ในโฟลเดอร์นี้");
constexpr auto missingLine1 = thaiCodesCentred<20>("ไม่พบแฟ้มข้อสอบนี้");
constexpr auto missingLine2 = thaiCodes<25>("โปรดตรวจชื่อแฟ้มอีกครั้ง");
constexpr auto enterLabel = thaiCodes<20>("-กลับไปพิมพ์ชื่อใหม่");

static_assert(dialogTitle.length == 15 && instruction1.length == 92 && instruction2.length == 46);
static_assert(inputLabel.length == 12 && listHeading.length == 41);
static_assert(missingLine1.length == 20 && missingLine2.length == 25 && enterLabel.length == 20);
static_assert(instruction2.codes[44] == ' ' && instruction2.codes[45] == '0' && enterLabel.codes[0] == '-');
// M counts the closing zero of the literal, so M - 1 codes are compared: for " 8 " that is 3, and
// in a text of 92 codes the last start tried is 89.
template <std::size_t N, std::size_t M>
constexpr bool contains(const FixedString<N>& text, const char (&part)[M]) {
    for (std::size_t at = 0; at + (M - 1) <= text.length; ++at) {
        std::size_t i = 0;
        while (i < M - 1 && text.codes[at + i] == static_cast<uint8_t>(part[i])) ++i;
        if (i == M - 1) return true;
    }
    return false;
}
static_assert(contains(instruction1, " 8 ") && contains(instruction1, "TEST1 (") && contains(instruction1, ".TST)"));
// The whole first line stands inside the frame, from x 10.
static_assert(10 + 8 * charset::cellCount(instruction1) <= 636);

constexpr int16_t FieldX = 130;
constexpr int16_t FieldY = 115;
constexpr int16_t FieldBound = 194;  // room for 8 characters

// Creates DUMMY.FIL, as often as the user asks for another try.  False when
// the directory cannot be written and the user gave up, or nobody can be asked.
bool directoryWritable() {
    dos::File probe;
    dos::assign(probe, "DUMMY.FIL");
    // Only an error met by this probe may be put to the user.
    criticalError.occurred = false;
    dos::create(probe, dos::Check::Caught);
    while (dos::ioResult() != 0) {
        // A failure without a recorded critical error gives a blank here, so the probe ends at
        // once instead of trying for ever.
        if (askRetryOrAbort() != 'R') return false;
        dos::create(probe, dos::Check::Caught);
    }
    dos::close(probe);
    return true;
}

void drawDialog(TextView fileName) {
    flipPage();
    graph::SetActivePage(static_cast<uint16_t>(currentPage));
    setBackground(1);
    setDrawColour(15);
    clearScreenFramed();
    setDrawColour(14);
    drawHeaderBar(dialogTitle, fileName, -1);
    setDrawColour(11);
    drawText(10, 55, instruction1);
    drawText(10, 80, instruction2);
    drawFilledBox(5, 105, 120, 135);
    setBlack();
    drawText(23, 115, inputLabel);
    setWhite();
}

void drawFileList() {
    setDrawColour(7);
    if (monochrome) {
        drawDoubleFrame(4, 140, 635, 173);
    } else {
        drawFilledBox(4, 138, 635, 345);
        setBlack();
        drawRect(6, 140, 633, 170);
    }
    drawText(textCentreX(listHeading), 152, listHeading);
    listTestFiles(".TST");
}

// Wipes by drawing the same text again in black, so `typed` must be exactly what stands in the
// field; the drawing colour is left black.
void eraseField(TextView typed) {
    setBlack();
    drawText(FieldX, FieldY, typed);
}

void showMissingFile() {
    attentionSignal();
    // The saved area reaches two pixels beyond the panel on every side, and workImage must stay
    // untouched until PutImage has restored it.
    graph::GetImage(178, 98, 462, 227, workImage);
    drawFramedPanel(180, 100, 460, 225, 8, 7, 0, 2);
    setDrawColour(1);
    drawText(textCentreX(missingLine1), 125, missingLine1);
    drawText(textCentreX(missingLine2), 148, missingLine2);
    drawBoxKey(230, 170, 280, 190, "Enter", 235, 175, 2);
    setDrawColour(6);
    drawText(283, 175, enterLabel);
    waitForCharacter(13);
    graph::PutImage(178, 98, workImage, graph::CopyPut);
}

}  // namespace

void chooseTestFile(dos::File& file, FixedString<120>& fileName) {
    if (!directoryWritable()) return;
    drawDialog(fileName);
    // fileName is overwritten before the file is tried, so the old name is kept to put back after
    // a miss.
    FixedString<120> previousName = fileName;
    drawFileList();

    FixedString<MaxLineLength> typed;
    for (;;) {
        // Set on each pass, because editLine types in the current colour and eraseField leaves
        // black.
        setDrawColour(11);
        graph::SetVisualPage(static_cast<uint16_t>(currentPage));
        editLine(FieldX, FieldY, FieldBound, typed);
        // Must come before the length test, which would reject a single 0 as too short.
        if (typed == TextView("0")) return;
        if (typed.length < 2) {
            eraseField(typed);
            continue;
        }
        FixedString<MaxLineLength> typedCopy = typed;
        FixedString<120> name;
        for (uint16_t i = 0; i < typed.length; ++i) {
            uint8_t c = typed[i];
            name.push(c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c);
        }
        name.append(".TST");
        fileName = name;
        char path[dos::MaxPath + 1] = {};
        // Stopping at MaxPath leaves the last byte of the zeroed array as the terminator.
        for (uint16_t i = 0; i < name.length && i < dos::MaxPath; ++i) path[i] = static_cast<char>(name[i]);
        dos::assign(file, path);
        // fileExists closes the file again, so the caller gets it assigned but not open.
        if (fileExists(file)) {
            menuItem = 1;
            return;
        }
        showMissingFile();
        eraseField(typedCopy);
        setWhite();
        fileName = previousName;
    }
}
