/*
 * Measures how long an attempt took, scores it against the key and draws the result as a grade
 * report. A pair of clock readings goes through elapsedSeconds and then formatElapsed, whose text
 * and minutes flag are what showGradeReport takes. The report works out the percentage from the
 * two counts, turns it into a band, and uses that band as the index of the grade word. Nothing is
 * kept between calls.
 */
#include "testrun/report.h"

#include <cmath>

#include "dos.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

constexpr auto minutesWord = thai("นาที");
constexpr auto secondsWord = thai("วินาที");

constexpr auto reportTitle = thai("รายงานผลการสอบ");
constexpr auto countLead = thai("ข้อสอบ ");
constexpr auto countMiddle = thai(" ข้อ ตอบถูก ");
constexpr auto countClosing = thai(" ข้อ");
// The short label stands before the longer minutes form; both begin alike.
constexpr auto shortTimeLabel = thaiCodes<8>("ใช้เวลา ");
constexpr auto longTimeLabel = thaiCodes<16>("ใช้เวลาทั้งสิ้น ");
static_assert(shortTimeLabel.length == 8 && longTimeLabel.length == 16);
// The shared start is seven codes long; the eighth is a blank in the short label and a letter in
// the long one.
static_assert([] {
    for (int i = 0; i < 7; ++i)
        if (shortTimeLabel.codes[i] != longTimeLabel.codes[i]) return false;
    return true;
}());
constexpr auto percentageLabel = thai("คิดเป็นร้อยละ");
constexpr auto gradeLabel = thai("ระดับผลการสอบ");
// Both labels end before the values at x 470.
static_assert(331 + 8 * charset::cellCount(percentageLabel) < 470);
static_assert(331 + 8 * charset::cellCount(gradeLabel) < 470);
constexpr auto bandHeading = thai("เกณฑ์การประเมินผล");
constexpr auto enterAction = thai("-กลับสู่เมนูหลัก");

constexpr auto band1Word = thai("ดีเยี่ยม");
constexpr auto band2Word = thai("ดีมาก");
constexpr auto band3Word = thaiCodes<4>("ดี");  // blanks fill the field of four codes at least
constexpr auto band4Word = thai("พอใช้");
constexpr auto band5Word = thai("ปรับปรุง");
// These lengths are in codes, so vowel and tone marks count although they take no cell: band 1 has
// 8 codes.
static_assert(band1Word.length >= 4 && band1Word.length <= 8);
static_assert(band2Word.length >= 4 && band2Word.length <= 8);
static_assert(band3Word.length >= 4 && band3Word.length <= 8);
static_assert(band4Word.length >= 4 && band4Word.length <= 8);
static_assert(band5Word.length >= 4 && band5Word.length <= 8);

constexpr auto band1Row = thai("คะแนนร้อยละ 90-100");
constexpr auto band2Row = thai("คะแนนร้อยละ 80-89");
constexpr auto band3Row = thai("คะแนนร้อยละ 70-79");
constexpr auto band4Row = thai("คะแนนร้อยละ 60-69");
constexpr auto band5Row = thai("คะแนนไม่ถึงร้อยละ 60");

int16_t add(int16_t a, int b) { return static_cast<int16_t>(a + b); }

void drawEnterKey() {
    if (monochrome) {
        drawKeyButton(5, 230, 261, 280, 281, "Enter");
    } else {
        drawRaisedPanel(230, 261, 280, 285, 7, 15, 8);
        setDrawColour(1);
        drawRect(230, 261, 280, 285);
        setBlack();
        drawText(235, 265, "Enter");
    }
    // Set again after both branches, since the button drawing may leave another colour behind.
    setDrawColour(14);
    drawText(283, 265, enterAction);
}

}  // namespace

// Entry 0 is blank so that a band number from gradeBand is the index as it stands.
const TextView gradeWords[GradeBands + 1] = {TextView(), band1Word, band2Word, band3Word, band4Word, band5Word};
const TextView bandLabels[GradeBands + 1] = {TextView(), band1Row, band2Row, band3Row, band4Row, band5Row};

double readTimeOfDay() {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    dos::getTime(hour, minute, second, hundredths);
    return hour * 3600.0 + minute * 60.0 + second;
}

double readClock() {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    dos::getTime(hour, minute, second, hundredths);
    return hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
}

double elapsedSeconds(double start, double end) {
    double t = end - start;
    // From 86390 to 20 the difference is -86370, and adding 86400 gives 30 seconds. Only one
    // midnight can be made good this way.
    return t < 0 ? t + SecondsPerDay : t;
}

ElapsedText formatElapsed(double t) {
    ElapsedText e;
    // Rounding comes before the split, so 119.6 becomes 120 and reads 2 minutes 0 seconds, never 1
    // minute 60.
    long s = std::lround(t);
    if (t > 60) {
        e.minutes = true;
        e.text.appendNumber(s / 60);
        e.text.push(' ');
        e.text.append(minutesWord);
        e.text.push(' ');
        e.text.appendNumber(s % 60);
    } else {
        e.text.appendNumber(s);
    }
    e.text.push(' ');
    e.text.append(secondsWord);
    return e;
}

int16_t scoreAttempt(const int16_t chosen[], const int16_t answerKey[], int16_t count) {
    int16_t right = 0;
    // Both arrays count from 1 and need count + 1 entries; entry 0 is not read.
    for (int q = 1; q <= count; ++q)
        if (chosen[q] != 0 && chosen[q] == answerKey[q]) ++right;
    return right;
}

int16_t percentageOf(int16_t count, int16_t right) {
    // Multiplying first keeps a half exact (23 of 40 is 57.5, where 23 / 40 * 100
    // gives 57.4999...), so halves always round away from zero.
    return static_cast<int16_t>(std::round(right * 100.0 / count));
}

int16_t gradeBand(int16_t p) {
    if (p > 89) return 1;
    if (p > 79 && p < 90) return 2;
    if (p > 69 && p < 80) return 3;
    if (p > 59 && p < 70) return 4;
    return 5;
}

void showGradeReport(int16_t count, int16_t right, bool minutes, TextView timeText) {
    int16_t p = percentageOf(count, right);
    // The band follows the rounded figure: 179 of 200 is 89.5, shown as 90 and graded band 1.
    int16_t band = gradeBand(p);

    clearView();
    setDrawColour(15);
    drawText(textCentreX(reportTitle), 15, reportTitle);

    drawFramedPanel(88, 42, 552, 248, 2, 10, 0, 7);
    drawRect(101, 51, 318, 105);
    drawRect(321, 51, 539, 105);
    drawRect(101, 107, 539, 238);

    setDrawColour(5);
    FixedString<60> counts(countLead);
    counts.appendNumber(count);
    counts.append(countMiddle);
    counts.appendNumber(right);
    counts.append(countClosing);
    drawText(120, 62, counts);
    // The minutes form needs the short label: 11 cells of the long one plus 14 for two-digit
    // minutes and seconds would run from x 120 to 320, past the box edge at 318. Both arms become
    // TextView because the labels are of different types.
    FixedString<60> timeLine(minutes ? TextView(shortTimeLabel) : TextView(longTimeLabel));
    timeLine.append(timeText);
    drawText(120, 88, timeLine);
    drawText(331, 62, percentageLabel);
    drawText(470, 62, decimal(p));
    drawText(331, 88, gradeLabel);
    drawText(470, 88, gradeWords[band]);

    setDrawColour(9);
    drawText(270, 120, bandHeading);
    setDrawColour(4);
    for (int b = 1; b <= GradeBands; ++b) {
        // Rows run from y 140 to 220, below the heading and inside the box that ends at 238.
        auto y = add(120, 20 * b);
        drawText(120, y, bandLabels[b]);
        drawText(470, y, gradeWords[b]);
    }
    drawEnterKey();
}
