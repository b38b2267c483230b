// The Retry/Abort box for a recorded critical error.
#include "dos/retry_prompt.h"

#include "dos/console.h"
#include "dos/critical_error.h"
#include "sound/signals.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

// Followed by the drive letter: 20 cells together.
constexpr auto driveLine = thai("ข้อผิดพลาดของดิสก์ไดรฟ์ ");
// The blank keeps the drive letter apart from the text. Marks above the letters take no cell of
// their own: 24 characters with 5 marks make the 19 cells.
static_assert(charset::cellCount(driveLine) == 19 && driveLine.codes[driveLine.length - 1] == ' ');

// By the DOS error code; each padded to the width it is centred for.
constexpr auto message0 = thaiCells<21>("แผ่นดิสก์ถูกป้องกันการเขียน");
constexpr auto message1 = thaiCells<16>("ไม่รู้จักหน่วยอุปกรณ์");
constexpr auto message2 = thaiCells<18>("ไดรฟ์ยังไม่พร้อมใช้งาน");
constexpr auto message3 = thaiCells<10>("ไม่รู้จักคำสั่ง");
constexpr auto message4 = thaiCells<17>("ข้อมูลผิดพลาด CRC");
constexpr auto message5 = thaiCells<27>("คำขอมีความยาวไม่ถูกต้อง");
constexpr auto message6 = thaiCells<29>("ค้นหาตำแหน่งบนแผ่นดิสก์ผิดพลาด");
constexpr auto message7 = thaiCells<17>("ไม่รู้จักชนิดแผ่นดิสก์");
constexpr auto message8 = thaiCells<15>("ไม่พบเซกเตอร์");
constexpr auto message10 = thaiCells<13>("เขียนลงดิสก์ไม่ได้");
constexpr auto message11 = thaiCells<12>("อ่านดิสก์ไม่ได้");
constexpr auto message12 = thaiCells<21>("เกิดข้อผิดพลาดทั่วไป");
constexpr auto message13 = thaiCells<25>("file allocation table เสีย");
constexpr auto generalMessage = thaiCells<31>("เกิดข้อผิดพลาดของดิสก์ที่ไม่รู้จัก");

constexpr auto notDiskLine = thaiCells<27>("อุปกรณ์หรือหน่วยความจำผิดพลาด");
constexpr auto questionLine = thaiCells<29>("โปรดแก้ไข แล้วเลือกลองใหม่หรือเลิก");
constexpr auto retryAction = thai("-ลองใหม่อีกครั้ง");
constexpr auto abortAction = thai("-เลิก กลับสู่เมนูหลัก");
static_assert(retryAction.codes[0] == '-' && abortAction.codes[0] == '-');

// Counts the drive letter, which is added only at run time: 19 + 1.
constexpr int16_t DriveLineCells = 20;

}  // namespace

// Code 9 has no case of its own and gets the general message, as does any code above 13.
TextView criticalErrorMessage(uint8_t code) {
    switch (code) {
        case 0: return message0;
        case 1: return message1;
        case 2: return message2;
        case 3: return message3;
        case 4: return message4;
        case 5: return message5;
        case 6: return message6;
        case 7: return message7;
        case 8: return message8;
        case 10: return message10;
        case 11: return message11;
        case 12: return message12;
        case 13: return message13;
        default: return generalMessage;
    }
}

const TextView driveLineText = driveLine;
const TextView otherErrorLine = notDiskLine;
const TextView retryQuestion = questionLine;

namespace {

// Changes only a to z; the 0 that stands for an extended key passes through and matches neither
// answer.
uint8_t upperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// R or A in either case; every other key, an extended one read whole, is ignored.
char readRetryOrAbort() {
    for (;;) {
        uint8_t c = upperCase(readWholeKey());
        if (c == 'R' || c == 'A') return static_cast<char>(c);
    }
}

}  // namespace

char askRetryOrAbort() {
    // With nothing recorded no box is drawn and no key is read; the blank is not 'R', so a caller
    // looping on 'R' stops.
    if (!criticalError.occurred) {
        criticalError.kind = 2;
        criticalError.driveLetter = ' ';
        criticalError.answer = ' ';
        return ' ';
    }
    attentionSignal();
    // What lies under the box is not saved here, so the box is still on the screen when the
    // function returns.
    drawFramedPanel(165, 80, 475, 240, 7, 15, 0, 6);
    if (criticalError.kind == 0) {
        // For a disk error the low byte of AX holds the drive number, counted from 0: 0 gives A, 2
        // gives C.
        criticalError.driveLetter = static_cast<char>('A' + (criticalError.savedAX & 0xFF));
        FixedString<40> drive(driveLine);
        drive.push(static_cast<uint8_t>(criticalError.driveLetter));
        setDrawColour(15);
        drawText(centreX(DriveLineCells), 100, drive);
        // DOS passes the error code in the low byte of DI, so the high byte is masked off. Code 2
        // gives message2.
        TextView message = criticalErrorMessage(static_cast<uint8_t>(criticalError.savedDI & 0xFF));
        setDrawColour(11);
        // Centred by cells, not by codes, since a mark shares the cell of its letter.
        drawText(centreX(static_cast<int16_t>(charset::cellCount(message))), 125, message);
    } else {
        // This branch uses neither the drive nor the error code, and leaves driveLetter as it was.
        setDrawColour(15);
        drawText(centreX(static_cast<int16_t>(charset::cellCount(otherErrorLine))), 120, otherErrorLine);
    }
    setDrawColour(14);
    drawText(centreX(static_cast<int16_t>(charset::cellCount(retryQuestion))), 150, retryQuestion);

    drawBoxKey(230, 175, 280, 195, "  R  ", 235, 180, -1);
    setDrawColour(1);
    drawText(283, 180, retryAction);
    drawBoxKey(230, 205, 280, 225, "  A  ", 235, 210, -1);
    setDrawColour(1);
    drawText(283, 210, abortAction);

    // The answer stays in the record as well as being returned, so it can still be looked up after
    // the box.
    criticalError.answer = readRetryOrAbort();
    // Answered: a later failure that is no critical error must not show this box again.
    criticalError.occurred = false;
    return criticalError.answer;
}
