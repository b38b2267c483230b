#pragma once

#include <cstdint>

#include "dos.h"
#include "testfile/questions.h"
#include "ui/text.h"

// The answer highlighted for each question, [1..50]: 1..5, or 0 for none.
// Cleared when a run starts, written by the question screen, read by scoring.
extern int16_t chosenAnswers[MaxQuestions + 1];
// The seconds spent on each question, [1..50], summed over its visits (its
// leave confirmation included).  Cleared when a run starts.
extern double questionSeconds[MaxQuestions + 1];

// The cleared frame and the run's header bar for question q of fileName, as
// the run draws them before each question; leaves colour 14 for the question.
void drawQuestionFrame(TextView fileName, int16_t q);

// One attempt at the current test, from loading to the report.
void runTest(dos::File& file, TextView fileName);
