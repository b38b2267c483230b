/*
 * Runs the program from start to end. startUp prepares the test file, the graphics and two image
 * buffers; runShell then repeats the menu, which leaves its result in menuChoice, and calls the
 * part chosen; shutDown gives the buffers back. The variables below carry the state between these
 * steps: menuItem outlives each visit to the menu, so the highlight comes back where it was.
 * Screens are built on the hidden page and shown when complete, with currentPage telling which
 * page is meant.
 */
#include "shell/shell.h"

#include "choice/choose_file.h"
#include "dos/console.h"
#include "dos/critical_error.h"
#include "graph.h"
#include "help/help_viewer.h"
#include "records/keep_record.h"
#include "shell/main_screen.h"
#include "sound/music.h"
#include "sound/signals.h"
#include "testfile/file_list.h"
#include "testfile/questions.h"
#include "testrun/attempt.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"
#include "ui/screen_image.h"
#include "ui/segment_clock.h"

FixedString<MaxFileName> testFileName;
dos::File testFile;
// Both buffers are taken in startUp and freed in shutDown; they are null outside that time.
uint8_t* workImage = nullptr;
uint8_t* titleImage = nullptr;
// 0 until start-up sets it to 1; from then on it stays within 1..3 and serves as an index into the
// tables of panel edges.
int16_t menuItem = 0;
char menuChoice = 0;
// Set once at start-up and cleared by the first menu, so the tune does not play again on later
// returns.
bool tunePending = false;
int16_t tuneFactor = 0;

namespace {

// Entry 0 is a filler, as items count from 1. The edges are those of the panels in drawMainScreen
// and must change with them.
constexpr int16_t menuItemLeft[4] = {0, 0, 262, 535};
constexpr int16_t menuItemRight[4] = {0, 105, 378, 639};

constexpr auto pictureMessage = thai("แฟ้มภาพหัวเรื่องเสียหรือไม่ครบ");
constexpr auto pictureNameLine = thai("โปรดตรวจแฟ้ม TITLE2.FIG");
constexpr auto pictureAction = thai("-ออกจากโปรแกรม");

constexpr auto leaveQuestion = thaiCells<27>("ต้องการออกจากโปรแกรมหรือไม่");
constexpr auto stayAction = thai("-กลับสู่เมนูหลัก");
constexpr auto leaveAction = thai("-ออกจากโปรแกรม");

constexpr auto closing1 = thai("ขอบคุณที่ใช้โปรแกรมสอบปรนัย");
constexpr auto closing2 = thai("ขอให้โชคดีในการสอบทุกวิชา");
constexpr auto closing3 = thai("ฝึกทำข้อสอบบ่อย ๆ แล้วจะเก่งขึ้น");
constexpr auto closing4 = thai("คุณครูสร้างข้อสอบชุดใหม่เองได้");
constexpr auto closing5 = thai("วิธีทำอ่านได้ในคำแนะนำของโปรแกรม");
constexpr auto closing6 = thai("แล้วพบกันใหม่");

}  // namespace

const ClosingLine closingLines[ClosingLineCount] = {
    {125, 15, 0, closing1}, {148, 14, 0, closing2}, {178, 6, 0, closing3},
    {205, 1, 0, closing4},  {225, 1, 0, closing5},  {245, 1, 3, closing6},
};

namespace {

// Kept because freeMem needs the size along with the block.
uint32_t workImageSize = 0;
uint32_t titleImageSize = 0;

void drawCentred(int16_t y, TextView text, int16_t shift = 0) {
    drawText(static_cast<int16_t>(textCentreX(text) + shift), y, text);
}

// On the monochrome adapter the panel is saved in workImage and put back inverted. In colour it is
// drawn anew with its two edge colours swapped, so it looks pressed in, and the label line is
// drawn again over it.
void highlightItem(int16_t item) {
    int16_t left = menuItemLeft[item], right = menuItemRight[item];
    if (monochrome) {
        graph::GetImage(left, 37, right, 64, workImage);
        graph::PutImage(left, 37, workImage, graph::NotPut);
    } else {
        drawRaisedPanel(left, 37, right, 65, 7, 8, 15);
        drawText(2, 46, menuLabelLine);
    }
}

void removeHighlight(int16_t item) {
    int16_t left = menuItemLeft[item], right = menuItemRight[item];
    if (monochrome) {
        // Puts back what highlightItem saved, so it must be given the same item, with workImage
        // unchanged in between.
        graph::PutImage(left, 37, workImage, graph::CopyPut);
    } else {
        drawRaisedPanel(left, 37, right, 65, 7, 15, 8);
        drawText(2, 46, menuLabelLine);
    }
}

// The title picture is not the right file: say so and end.
[[noreturn]] void showPictureError() {
    attentionSignal();
    drawFramedPanel(168, 88, 472, 215, 7, 15, 0, 6);
    setDrawColour(14);
    drawCentred(110, pictureMessage);
    drawCentred(135, pictureNameLine);
    drawBoxKey(245, 170, 295, 190, "Enter", 250, 175, 6);
    setDrawColour(10);
    drawText(298, 175, pictureAction);
    waitForCharacter(keys::Enter);
    // Graphics mode is left before the program halts. This function does not return, so start-up
    // goes no further.
    graph::CloseGraph();
    dos::halt(0);
}

// The box is drawn on the hidden page and copied from there, so its making is not seen. Later
// menus only paste the copy and need not draw the picture again.
void composeTitleBox() {
    graph::SetVisualPage(static_cast<uint16_t>(currentPage));
    flipPage();
    graph::SetActivePage(static_cast<uint16_t>(currentPage));
    drawMainScreen();
    drawRaisedPanel(185, 110, 461, 242, 3, 15, 8);
    drawRaisedPanel(195, 118, 451, 234, 1, 8, 15);
    showTitlePicture();
    // The same rectangle sizes titleImage in startUp, and its corner is where runMainMenu puts the
    // image; all three must agree.
    graph::GetImage(185, 110, 461, 244, titleImage);
    clearView();
    flipPage();
    graph::SetActivePage(static_cast<uint16_t>(currentPage));
    graph::SetVisualPage(static_cast<uint16_t>(currentPage));
}

void startUp() {
    // Goes in before the first file access below, so that an error of the drive there already
    // meets the handler.
    installCriticalErrorHandler();
    dos::setCheckBreak(false);
    currentPage = 1;
    testFileName.assign("TEST1.TST");
    dos::assign(testFile, "TEST1.TST");
    // Made only when there is none: a test file that is there but cannot be
    // opened (no permission, a drive error) is left as it is, and the test
    // run says it cannot open it.  One that another program puts there after
    // the look (the teacher's tool, a copy, another PC on the folder) is left
    // as it is too.
    int createError = 0;
    dos::openRead(testFile, dos::Check::Caught);
    const int openError = dos::ioResult();
    if (openError == 0) {
        // The file was opened only to see whether it is there, so it is closed at once.
        dos::close(testFile);
    } else if (openError == dos::FileNotFound) {
        dos::createNew(testFile, dos::Check::Caught);
        createError = dos::ioResult();
        if (createError == 0) dos::close(testFile);
        if (createError == dos::FileExists) createError = 0;
    }
    dos::clearTextScreen();
    startGraphics();
    setLayoutViewport();
    clearView();
    // Needs graphics mode, since the width comes from GetMaxX. The buffer holds 91 full rows, more
    // than the 28 rows of one panel that highlightItem saves.
    workImageSize = graph::ImageSize(0, 0, graph::GetMaxX(), 90);
    workImage = static_cast<uint8_t*>(dos::getMem(workImageSize));
    titleImageSize = graph::ImageSize(185, 110, 461, 244);
    titleImage = static_cast<uint8_t*>(dos::getMem(titleImageSize));
    // A failed creation of the default test file is reported here, at the
    // first file operation that is not caught.
    if (createError != 0) dos::runError(createError, "rewrite", "TEST1.TST");
    if (checkTitlePicture() == 9) showPictureError();
    tuneFactor = tuneFactorFor(dos::paramStr(1));
    // Needs titleImage and the checked picture. It comes before menuItem is set, so the screen it
    // draws has an empty status bar.
    composeTitleBox();
    tunePending = true;
    menuItem = 1;
    testFileEmpty = false;
    // Records that an earlier run could not put into the results folder.
    sendPendingRecords();
}

void shutDown() {
    showExitScreen();
    // The closing screen stays a few seconds, or until a key, which is dropped.
    for (int waited = 0; waited < 4000 && !dos::keyPressed(); waited += 10) dos::delay(10);
    // An extended key arrives as 0 and then its scan code; without the second read the scan code
    // would stay in the buffer.
    if (dos::keyPressed() && dos::readKey() == 0) dos::readKey();
    dos::freeMem(workImage, workImageSize);
    dos::freeMem(titleImage, titleImageSize);
    releaseTestFileList();
    workImage = titleImage = nullptr;
    graph::CloseGraph();
}

}  // namespace

// Takes blanks, a sign and digits, and nothing after them: "4" gives 5, "9" gives 7, "-4" gives 1,
// and "3x" gives 1. The argument must not be null, but it may be empty, which gives 1.
int16_t tuneFactorFor(const char* argument) {
    const char* p = argument;
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 1;
    long value = 0;
    // Digits past the limit are read but no longer counted, so a long number cannot overflow and
    // the test for trailing characters still sees its end: "12345" stops at 1234 and is then cut
    // to 6.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < 1000) value = value * 10 + (*p - '0');
    if (*p != '\0') return 1;  // not a valid integer
    if (negative) value = 0;   // a negative argument plays at the normal speed
    if (value > 6) value = 6;
    return static_cast<int16_t>(1 + value);
}

// Returns ';' for F1, '3' for Esc, and the digit of the highlighted item for Enter. The same value
// stays in menuChoice, which is where runShell reads it.
char runMainMenu() {
    menuChoice = 0;
    flipPage();
    graph::SetActivePage(static_cast<uint16_t>(currentPage));
    setLayoutViewport();
    clearView();
    drawMainScreen();
    graph::PutImage(185, 110, titleImage, graph::CopyPut);
    setBackground(1);
    // The page is shown only now that it is complete; the tune plays with the menu already in
    // view.
    graph::SetVisualPage(static_cast<uint16_t>(currentPage));
    if (tunePending) {
        playOpeningTune(tuneFactor);
        tunePending = false;
    }
    // Comes after the panels are drawn, because on the monochrome adapter it saves the plain panel
    // to put back later.
    highlightItem(menuItem);
    do {
        setDrawColour(7);
        runClock(260, 10);
        readKeyPair();
        if (keyScan == keys::ScanF1) {
            // The character whose code equals the scan code of F1, 3B hex.
            menuChoice = ';';
        } else if (keyScan == keys::ScanLeft || keyScan == keys::ScanRight) {
            // Must come before menuItem changes, as it restores the panel of the old item.
            removeHighlight(menuItem);
            if (keyScan == keys::ScanLeft) {
                // Left from item 1 goes round to 3, and right from 3 goes round to 1.
                menuItem = static_cast<int16_t>(menuItem == 1 ? 3 : menuItem - 1);
            } else {
                menuItem = static_cast<int16_t>(menuItem == 3 ? 1 : menuItem + 1);
            }
            highlightItem(menuItem);
            drawStatusLine(menuItem);
        }
    } while (keyChar != keys::Enter && keyChar != keys::Esc && keyScan != keys::ScanF1);
    if (monochrome) removeHighlight(menuItem);
    // Takes the F1 button and its text off the screen before the help opens.
    if (menuChoice == ';') blankArea(530, 290, 627, 314);
    if (keyChar == keys::Esc) menuChoice = '3';
    if (keyChar == keys::Enter) menuChoice = static_cast<char>('0' + menuItem);
    return menuChoice;
}

// Enter stays and Esc leaves, so Esc pressed twice from the menu ends the program. Other keys are
// ignored.
bool confirmLeave() {
    attentionSignal();
    drawFramedPanel(168, 112, 472, 255, 7, 15, 0, 6);
    setDrawColour(14);
    drawTitleBar(27, 180, 120, 460, 150, leaveQuestion);
    setDrawColour(11);
    drawBoxKey(210, 170, 260, 190, "Enter", 215, 175, 6);
    drawBoxKey(210, 200, 260, 220, " Esc ", 215, 205, 6);
    setDrawColour(11);
    drawText(263, 175, stayAction);
    drawText(263, 205, leaveAction);
    setWhite();
    for (;;) {
        uint8_t c = readWholeKey();
        if (c == keys::Enter) return false;
        if (c == keys::Esc) return true;
    }
}

void showExitScreen() {
    attentionSignal();
    drawFramedPanel(150, 95, 490, 280, 5, 13, 0, 3);
    for (const ClosingLine& line : closingLines) {
        setDrawColour(line.colour);
        drawCentred(line.y, line.text, line.shift);
    }
}

void runShell() {
    startUp();
    do {
        runMainMenu();
        switch (menuChoice) {
            case ';': showHelp(testFile, "HELP.TXT"); break;
            case '1': runTest(testFile, testFileName); break;
            case '2': chooseTestFile(testFile, testFileName); break;
            case '3':
                // Any value but '3' would keep the loop going; the '1' starts no test, since the
                // switch is already past and runMainMenu sets menuChoice to 0 first.
                if (!confirmLeave()) menuChoice = '1';
                break;
            default: break;
        }
    } while (menuChoice != '3');
    shutDown();
}
