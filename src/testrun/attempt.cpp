/*
 * Carries one attempt from opening the test file to the grade report, and builds the attempt
 * record when results are kept. runTest loads the file into the shared question store, then loops:
 * it draws the frame, lets showQuestion take the keys, moves c by the action returned and adds the
 * time spent. The answers that the question screen leaves in chosenAnswers are scored against
 * answerKeys after the loop. A missing file, an empty one or a refused learner name ends the run
 * before the loop, with the previous answers and times still in place.
 */
#include "testrun/attempt.h"
#include "dos/console.h"

#include "dos.h"
#include "dos/files.h"
#include "records/attempt_record.h"
#include "records/keep_record.h"
#include "records/name_box.h"
#include "shell/shell.h"
#include "sound/signals.h"
#include "testrun/question_screen.h"
#include "testrun/report.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

int16_t chosenAnswers[MaxQuestions + 1];
double questionSeconds[MaxQuestions + 1];

namespace {

constexpr auto testTitle = thai("แบบทดสอบปรนัย");

constexpr auto noticeTitle = thai("พร้อมเริ่มทำข้อสอบ");
constexpr auto noticeLead = thai("ข้อสอบมีทั้งหมด ");
// Four codes but three cells, since the tone mark takes no cell of its own; the width check below
// counts on that 3.
constexpr auto noticeClosing = thaiCodes<4>(" ข้อ");
static_assert(noticeClosing.codes[0] == ' ' && charset::cellCount(noticeClosing) == 3);
// Both lines stay inside the notice's face, which ends at x 179.
static_assert(30 + 8 * charset::cellCount(noticeTitle) <= 180);
// The 2 stands for the digits of a count up to 50, the 3 for the closing words. Eighteen cells end
// at 30 + 144 = 174; a nineteenth would reach 182.
static_assert(30 + 8 * (charset::cellCount(noticeLead) + 2 + 3) <= 180);

constexpr auto missingLead = thai("ไม่พบแฟ้มข้อสอบ ");
constexpr auto missingAdvice = thai("โปรดเลือกแฟ้มข้อสอบใหม่");
constexpr auto emptyLead = thai("แฟ้ม ");
constexpr auto emptyClosing = thai(" ไม่มีข้อสอบ");
constexpr auto returnAction = thai("-กลับสู่เมนูหลัก");

constexpr auto leaveQuestion = thaiCells<26>("ต้องการจบการสอบหรือไม่");
constexpr auto stayAction = thai("-ทำข้อสอบต่อ");
constexpr auto leaveAction = thai("-จบการสอบ ดูผลคะแนน");
// The action texts end inside the box's face (x 461).
static_assert(283 + 8 * charset::cellCount(leaveAction) <= 461);

// Long names are cut so the box's line stays inside its frame.
constexpr std::size_t BoxNameLength = 12;

FixedString<BoxNameLength> boxName(TextView fileName) {
    FixedString<BoxNameLength> name;
    name.append(fileName);
    return name;
}

void drawCentred(int16_t y, TextView text) { drawText(textCentreX(text), y, text); }

// The pattern of the run's message boxes: the frame, lines drawn by the
// caller in colour 1, and the Enter key that returns.
void openMessageBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    attentionSignal();
    drawFramedPanel(x1, y1, x2, y2, 8, 7, 0, 2);
    setDrawColour(1);
}

// Blocks until Enter. The key is drawn at y 170 to 190 in either box, so the caller's lines must
// end above it; the lowest of them now starts at y 148.
void closeMessageBox() {
    drawBoxKey(230, 170, 280, 190, "Enter", 235, 175, 2);
    setDrawColour(6);
    drawText(283, 175, returnAction);
    waitForCharacter(keys::Enter);
}

void showMissingFile(TextView fileName) {
    openMessageBox(180, 100, 460, 225);
    FixedString<60> line(missingLead);
    line.append(boxName(fileName));
    drawCentred(125, line);
    drawCentred(148, missingAdvice);
    closeMessageBox();
}

void showNoQuestions(TextView fileName) {
    openMessageBox(180, 120, 460, 225);
    FixedString<60> line(emptyLead);
    line.append(boxName(fileName));
    line.append(emptyClosing);
    drawCentred(145, line);
    closeMessageBox();
}

void showLoadNotice(int16_t count) {
    drawCountNotice(190, noticeTitle, noticeLead, count, noticeClosing);
    dos::delay(2000);
}

// Ctrl-C: asks over the question whether the attempt ends.
bool confirmLeaving() {
    attentionSignal();
    drawFramedPanel(168, 112, 472, 255, 8, 7, 0, 5);
    setDrawColour(14);
    drawTitleBar(26, 180, 120, 460, 150, leaveQuestion);
    setDrawColour(11);
    drawBoxKey(230, 170, 280, 190, "  N  ", 235, 175, 5);
    drawBoxKey(230, 200, 280, 220, "  Y  ", 235, 205, 5);
    setDrawColour(11);
    drawText(283, 175, stayAction);
    drawText(283, 205, leaveAction);
    setWhite();
    // Other keys are ignored. Nothing here restores the picture under the box: after N the loop in
    // runTest clears the screen and draws the question again.
    for (;;) {
        uint8_t c = readWholeKey();
        if (c == 'Y' || c == 'y') return true;
        if (c == 'N' || c == 'n') return false;
    }
}

}  // namespace

void drawQuestionFrame(TextView fileName, int16_t q) {
    setDrawColour(3);
    clearScreenFramed();
    drawHeaderBar(testTitle, fileName, q);
    setDrawColour(14);
}

void runTest(dos::File& file, TextView fileName) {
    char name[dos::MaxPath + 1] = {};
    // The buffer starts all zero and the loop stops at MaxPath, so a longer name is cut and the
    // last byte stays the terminator.
    for (uint16_t i = 0; i < fileName.length && i < dos::MaxPath; ++i) name[i] = static_cast<char>(fileName[i]);
    dos::assign(file, name);
    char resultsFolder[dos::MaxFolderPath + 1];
    // Decided once, because the fingerprint, the name question, the choice of clock and the record
    // must all follow the same answer.
    const bool recording = dos::resultsPlace(resultsFolder) != dos::ResultsPlace::Off;
    if (recording) sendPendingRecords();
    if (!openIfThere(file)) {
        showMissingFile(fileName);
        return;
    }
    // The loader sets this flag but does not clear it, so one left by an earlier empty file would
    // refuse this test too.
    testFileEmpty = false;
    Sha256 fingerprint;
    sha256Start(fingerprint);
    loadOpenTestFile(file, nullptr, recording ? &fingerprint : nullptr);
    if (testFileEmpty) {
        showNoQuestions(fileName);
        return;
    }
    showLoadNotice(questionCount);
    LearnerName learner;
    if (recording && !askLearnerName(learner)) return;

    for (int q = 1; q <= questionCount; ++q) {
        chosenAnswers[q] = 0;
        questionSeconds[q] = 0;
    }
    int16_t c = 1;
    // A recorded attempt's times are those of its record.
    LocalMoment started;
    if (recording) started = readLocalMoment();
    double start = recording ? secondsOfDay(started) : readTimeOfDay();

    QuestionAction action = StayOnQuestion;
    // Comes after the last early return, so a run that gets here also reaches attemptOpen(false)
    // below the report.
    dos::attemptOpen(true);
    do {
        // The switch below changes c, so the question on screen is remembered for the timing:
        // Enter on question 3 moves c to 4, yet the seconds belong to 3.
        const int16_t shown = c;
        const double shownSince = readClock();
        drawQuestionFrame(fileName, c);
        action = showQuestion(questions[c], c);
        switch (action) {
            case LeaveTest:
                if (!confirmLeaving()) action = StayOnQuestion;
                break;
            case FirstQuestion:
                if (c > 1) c = 1;
                break;
            case LastQuestion:
                if (c < questionCount) c = questionCount;
                break;
            case PreviousQuestion:
                if (c > 1) --c;
                break;
            // Only this direction wraps: with 20 questions, 20 is followed by 1, while
            // PreviousQuestion stops at 1.
            case NextQuestion: c = static_cast<int16_t>(c < questionCount ? c + 1 : 1); break;
            case StayOnQuestion: break;
        }
        questionSeconds[shown] += elapsedSeconds(shownSince, readClock());
    } while (action != LeaveTest);

    LocalMoment finished;
    if (recording) finished = readLocalMoment();
    double end = recording ? secondsOfDay(finished) : readTimeOfDay();
    ElapsedText elapsed = formatElapsed(elapsedSeconds(start, end));
    int16_t right = scoreAttempt(chosenAnswers, answerKeys, questionCount);
    showGradeReport(questionCount, right, elapsed.minutes, elapsed.text);
    dos::attemptOpen(false);
    if (recording) {
        AttemptRecord record;
        record.test = fileName;
        sha256Finish(fingerprint, record.testSha256);
        record.questions = questionCount;
        record.learner = learner;
        char station[256];
        dos::stationName(station);
        record.station.assign(TextView(station));
        record.started = started;
        record.finished = finished;
        record.right = right;
        record.percent = percentageOf(questionCount, right);
        // The grade is taken from the percentage just stored, so percent has to be set first.
        record.grade = gradeBand(record.percent);
        for (int q = 1; q <= questionCount; ++q) {
            record.answers[q] = chosenAnswers[q];
            record.keys[q] = answerKeys[q];
            record.seconds[q] = questionSeconds[q];
        }
        keepAttemptRecord(record);
    }
    waitForCharacter(keys::Enter);
}
