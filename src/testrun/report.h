// Timing, scoring and the grade report of an attempt.
#pragma once

#include <cstdint>

#include "ui/text.h"

inline constexpr double SecondsPerDay = 24.0 * 3600.0;

// The time of day in whole seconds since midnight (hundredths dropped).
double readTimeOfDay();
// The same with the hundredths, for what is timed in tenths.
double readClock();

// Seconds from start to end; an attempt that runs past midnight ends "earlier"
// than it began, and the day it crossed is added back.
double elapsedSeconds(double start, double end);

struct ElapsedText {
    FixedString<40> text;
    bool minutes = false;  // the minutes-and-seconds form (t above 60)
};
ElapsedText formatElapsed(double t);

// Questions 1..count whose chosen answer equals the key; 0 (unanswered) never does.
int16_t scoreAttempt(const int16_t chosen[], const int16_t answerKey[], int16_t count);
// right / count as a percentage, rounded half away from zero; count >= 1.
int16_t percentageOf(int16_t count, int16_t right);
// 1 (90 and above) .. 5 (below 60).
int16_t gradeBand(int16_t percentage);

inline constexpr int GradeBands = 5;
// The grade word of band 1..5 ([0] unused).
extern const TextView gradeWords[GradeBands + 1];
// The band table's row labels, band 1..5 ([0] unused); row b stands at y 120 + 20 b.
extern const TextView bandLabels[GradeBands + 1];

// Clears the screen and draws the report; the caller then waits for Enter.
void showGradeReport(int16_t count, int16_t right, bool minutes, TextView timeText);
