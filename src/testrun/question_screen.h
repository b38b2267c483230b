// One question of the test below the run's header: its lines, the answer
// boxes and labels, the key-help line, and the highlight the learner moves
// over the boxes.
#pragma once

#include <cstdint>

#include "testfile/questions.h"
#include "ui/text.h"

// What the key that ends a question asks the test run to do.
enum QuestionAction : int16_t {
    StayOnQuestion = 0,
    LeaveTest = 2,         // Ctrl-C
    FirstQuestion = 3,     // Home
    LastQuestion = 4,      // End
    PreviousQuestion = 5,  // PgUp
    NextQuestion = 6,      // Enter, PgDn
};

// The highlight of answer a is (answerMarkLeft[a], 297)-(answerMarkRight[a], 311);
// entry 0 is the small mark left of box 1, shown while nothing is chosen.
inline constexpr int16_t answerMarkLeft[6] = {118, 132, 174, 216, 258, 300};
inline constexpr int16_t answerMarkRight[6] = {126, 168, 210, 252, 294, 336};
inline constexpr int16_t HighlightTop = 297;
inline constexpr int16_t HighlightBottom = 311;

// Positions the highlight can take: one per box.
inline constexpr int16_t MaxAnswers = 5;

enum class LabelStyle : uint8_t { UpperCase, LowerCase, National, Digits };

// Option lines among lines 2..9 (all of them, even past five).
int16_t optionCount(const QuestionRecord& record);
// The first of lines 2..9 marked with a letter decides; digits otherwise.
LabelStyle labelStyleOf(const QuestionRecord& record);
// The label row drawn under the boxes; empty unless n is 3, 4 or 5.
FixedString<24> labelRow(LabelStyle style, int16_t n);

// Draws question q as showQuestion opens it (the caller has set colour 14):
// lines, prompt, boxes, labels, key-help line and the highlight of
// chosenAnswers[q].  Reads no key.
void drawQuestionScreen(const QuestionRecord& record, int16_t q);

// Draws question q (the caller has set colour 14), lets the learner choose,
// stores chosenAnswers[q] and returns the action of the ending key.
QuestionAction showQuestion(QuestionRecord record, int16_t q);
