/*
 * Draws one question with its answer boxes and key help, and reads keys until the learner moves on
 * or asks to leave. The option lines of the record decide the number of boxes, the style of their
 * labels and where the arrow keys wrap. showQuestion works on a local choice taken from
 * chosenAnswers and stores it back before it returns an action; going to another question is the
 * caller's part. The highlight depends on workImage, which keeps the picture beneath the mark now
 * shown.
 */
#include "testrun/question_screen.h"

#include "graph.h"
#include "shell/shell.h"
#include "testrun/attempt.h"
#include "testrun/question_layout.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

// Stands left of the small mark at x 118.
constexpr auto answerPrompt = thai("เลือกคำตอบ");
// The prompt starts at x 18, so twelve cells end at 18 + 96 = 114, short of that mark.
static_assert(charset::cellCount(answerPrompt) <= 12);

// The key-help line, centred for 74 cells in the bar at the foot of the screen.
constexpr auto keyHelp = thaiCells<74>("<- ->-เลือก,Enter-ข้อถัดไป,PgUp-ข้อก่อน,Home-ข้อแรก,End-ข้อสุดท้าย,Ctrl-C จบ ดูคะแนน");
static_assert(charset::cellCount(keyHelp) == 74);

constexpr int16_t boxLeft[MaxAnswers + 1] = {0, 130, 172, 214, 256, 298};
constexpr int16_t boxRight[MaxAnswers + 1] = {0, 170, 212, 254, 296, 338};

// The national markers in the order of the answers they stand for.
constexpr uint8_t nationalMarkers[MaxAnswers] = {161, 162, 163, 165, 166};

bool isNationalMarker(uint8_t c) {
    for (uint8_t m : nationalMarkers)
        if (c == m) return true;
    return false;
}

// Saves the area in workImage, then draws it inverted in the same place. There is room for one
// saved area, so removeHighlight must be called with the same a before the next highlight, or the
// old mark stays inverted.
void highlight(int16_t a) {
    graph::GetImage(answerMarkLeft[a], HighlightTop, answerMarkRight[a], HighlightBottom, workImage);
    graph::PutImage(answerMarkLeft[a], HighlightTop, workImage, graph::NotPut);
}

void removeHighlight(int16_t a) { graph::PutImage(answerMarkLeft[a], HighlightTop, workImage, graph::CopyPut); }

void drawQuestion(const QuestionRecord& record, int16_t n) {
    drawText(QuestionTextX, questionLineY(1), record.lines[1]);
    for (int k = 2; k <= LinesPerQuestion; ++k)
        drawText(isOptionLine(record.lines[k]) ? OptionTextX : QuestionTextX, questionLineY(k), record.lines[k]);
    drawText(QuestionTextX, 297, answerPrompt);
    if (n >= 3 && n <= MaxAnswers)
        for (int b = 1; b <= n; ++b) drawRect(boxLeft[b], 295, boxRight[b], 313);
    LabelStyle style = labelStyleOf(record);
    drawText(style == LabelStyle::Digits ? 130 : 132, 297, labelRow(style, n));
    setDrawColour(3);
    drawTitleBar(74, 4, 315, ScreenRightX, 345, keyHelp);
    setWhite();
}

QuestionAction actionOf(uint8_t ch, uint8_t scan) {
    if (ch == keys::CtrlC) return LeaveTest;
    if (ch == keys::Enter) return NextQuestion;
    switch (scan) {
        case keys::ScanHome: return FirstQuestion;
        case keys::ScanEnd: return LastQuestion;
        case keys::ScanPgUp: return PreviousQuestion;
        case keys::ScanPgDn: return NextQuestion;
        default: return StayOnQuestion;
    }
}

}  // namespace

int16_t optionCount(const QuestionRecord& record) {
    int16_t n = 0;
    for (int k = 2; k <= LinesPerQuestion; ++k)
        if (isOptionLine(record.lines[k])) ++n;
    return n;
}

// The first line with a letter or national marker decides. A digit marker does not end the search:
// "1." followed by "b." gives LowerCase.
LabelStyle labelStyleOf(const QuestionRecord& record) {
    for (int k = 2; k <= LinesPerQuestion; ++k) {
        const auto& line = record.lines[k];
        if (line.length < 2 || line[1] != '.') continue;
        uint8_t c = line[0];
        if (c >= 'A' && c <= 'E') return LabelStyle::UpperCase;
        if (c >= 'a' && c <= 'e') return LabelStyle::LowerCase;
        if (isNationalMarker(c)) return LabelStyle::National;
    }
    return LabelStyle::Digits;
}

FixedString<24> labelRow(LabelStyle style, int16_t n) {
    FixedString<24> row;
    if (n < 3 || n > MaxAnswers) return row;
    for (int a = 0; a < n; ++a) {
        // Each label after the first adds five codes, so five labels take 3 + 4 x 5 = 23 of the
        // 24.
        row.append(a == 0 ? "  " : "    ");
        switch (style) {
            case LabelStyle::UpperCase: row.push(static_cast<uint8_t>('A' + a)); break;
            case LabelStyle::LowerCase: row.push(static_cast<uint8_t>('a' + a)); break;
            case LabelStyle::National: row.push(nationalMarkers[a]); break;
            case LabelStyle::Digits: row.push(static_cast<uint8_t>('1' + a)); break;
        }
    }
    return row;
}

void drawQuestionScreen(const QuestionRecord& record, int16_t q) {
    // The question has to be drawn first, since highlight saves what it finds under the mark.
    drawQuestion(record, optionCount(record));
    highlight(chosenAnswers[q]);
}

QuestionAction showQuestion(QuestionRecord record, int16_t q) {
    drawQuestionScreen(record, q);
    int16_t n = optionCount(record);
    // Beyond five options there is no place to show the highlight.
    int16_t last = n > MaxAnswers ? MaxAnswers : n;

    int16_t a = chosenAnswers[q];
    QuestionAction action = StayOnQuestion;
    // The choice goes round: with four options, Right leads from 4 to 1 and Left from 1 to 4. From
    // 0, no answer yet, Right gives 1 and Left gives 4.
    while (action == StayOnQuestion) {
        readKeyPair();
        if (keyScan == keys::ScanLeft) {
            removeHighlight(a);
            if (--a < 1) a = last;
            highlight(a);
        } else if (keyScan == keys::ScanRight) {
            removeHighlight(a);
            if (++a > last) a = 1;
            highlight(a);
        } else {
            action = actionOf(keyChar, keyScan);
        }
    }
    // Stored on Ctrl-C too, so the highlighted answer counts if the learner leaves and is shown
    // again if not.
    chosenAnswers[q] = a;
    return action;
}
