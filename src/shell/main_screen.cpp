/*
 * Draws the unchanging parts of the main menu screen and the status line that follows the chosen
 * item. The three panel labels are laid out at compile time as one line of text, which is drawn
 * over the panels in one call; whoever redraws a panel must draw that line again. drawMainScreen
 * reads the shell's testFileName and menuItem, asks DOS for the date, and lets formatDate turn it
 * into text without drawing anything. It draws on whichever page is active, so the caller chooses
 * the page first.
 */
#include "shell/main_screen.h"

#include "dos.h"
#include "graph.h"
#include "shell/shell.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace {

constexpr auto fileNameLabel = thai("แฟ้มข้อสอบ ");
constexpr auto headerRight = thai("โปรแกรมสอบปรนัย");
// From x 15 to the file name at x 105 there is room for 11 cells.
static_assert(charset::cellCount(fileNameLabel) * 8 + 15 <= 105, "the label ends before the file name");
static_assert(465 + charset::cellCount(headerRight) * 8 <= 632, "the right-hand text stays inside the bar");

// Runs of blanks put each label inside its panel: 0..105, 262..378, 535..639.
constexpr auto takeTestLabel = thai("ทำข้อสอบ");
constexpr auto chooseFileLabel = thai("เลือกแฟ้มข้อสอบ");
constexpr auto leaveLabel = thai("ออก");  // the status line says the rest: its panel holds 12 cells

// Pads with blanks up to the given cell, then appends the label.
template <std::size_t N>
constexpr void placeAtCell(FixedString<N>& line, TextView label, int cell) {
    while (charset::cellCount(line) < cell) line.push(' ');
    // A line that has already reached the cell gets no blanks, so labels must be placed from left
    // to right. Padding goes by cells because marks add codes but no width.
    line.append(label);
}
// The label of a panel from left to right starts at the cell that centres it.
constexpr int centredCell(int left, int right, TextView label) {
    // The middle of the panel, less half the label (4 pixels a cell) and the 2 pixels at which the
    // line starts; the 4 rounds to the nearest cell. A label of 7 cells in 0..105 gives (53 - 28 -
    // 2 + 4) / 8 = 3, so it covers x 26 to 82.
    return ((left + right + 1) / 2 - 4 * charset::cellCount(label) - 2 + 4) / 8;
}
constexpr auto labelLine = [] {
    FixedString<100> line;
    placeAtCell(line, takeTestLabel, centredCell(0, 105, takeTestLabel));
    placeAtCell(line, chooseFileLabel, centredCell(262, 378, chooseFileLabel));
    placeAtCell(line, leaveLabel, centredCell(535, 639, leaveLabel));
    return line;
}();
// The line starts at x 2, so it may hold 79 cells at most.
static_assert(charset::cellCount(labelLine) * 8 + 2 <= 636);

constexpr auto status1 = thaiCells<28>("เริ่มทำข้อสอบจากแฟ้มที่เลือกไว้");
constexpr auto status2 = thaiCells<39>("เลือกแฟ้มข้อสอบชุดอื่นจากรายชื่อแฟ้มที่มี");
constexpr auto status3 = thaiCells<38>("จบการใช้งานและออกจากโปรแกรมสอบปรนัย");

constexpr auto january = thai("มกราคม");
constexpr auto february = thai("กุมภาพันธ์");
constexpr auto march = thai("มีนาคม");
constexpr auto april = thai("เมษายน");
constexpr auto may = thai("พฤษภาคม");
constexpr auto june = thai("มิถุนายน");
constexpr auto july = thai("กรกฎาคม");
constexpr auto august = thai("สิงหาคม");
constexpr auto september = thai("กันยายน");
constexpr auto october = thai("ตุลาคม");
constexpr auto november = thai("พฤศจิกายน");
constexpr auto december = thai("ธันวาคม");

constexpr auto sunday = thai("วันอาทิตย์");
constexpr auto monday = thai("วันจันทร์");
constexpr auto tuesday = thai("วันอังคาร");
constexpr auto wednesday = thai("วันพุธ");
constexpr auto thursday = thai("วันพฤหัสบดี");
constexpr auto friday = thai("วันศุกร์");
constexpr auto saturday = thai("วันเสาร์");

struct StatusText {
    TextView text;
    int16_t cells;
};
// The widths repeat the counts given to thaiCells above. drawStatusLine centres by them, so a
// changed text needs its width changed in both places.
const StatusText statusTexts[3] = {{status1, 28}, {status2, 39}, {status3, 38}};

}  // namespace

const TextView menuLabelLine = labelLine;
const TextView monthNames[12] = {january, february, march,     april,   may,      june,
                                 july,    august,   september, october, november, december};
// Sunday comes first because DOS counts the days of the week from 0 for Sunday.
const TextView weekdayNames[7] = {sunday, monday, tuesday, wednesday, thursday, friday, saturday};

// Day 5 of month 1 in 2000 gives "5", the name of January and "2543", with a blank between them. A
// month outside 1..12 leaves out its name but keeps both blanks; a weekday above 6 leaves that
// text empty.
DateTexts formatDate(uint16_t year, uint8_t month, uint8_t day, uint8_t dayOfWeek) {
    DateTexts out;
    out.dateLine.appendNumber(day);
    out.dateLine.push(' ');
    if (month >= 1 && month <= 12) out.dateLine.append(monthNames[month - 1]);
    out.dateLine.push(' ');
    // The Buddhist Era, used in Thailand, is 543 years ahead of the common era.
    out.dateLine.appendNumber(static_cast<long>(year) + 543);
    if (dayOfWeek <= 6) out.weekday.assign(weekdayNames[dayOfWeek]);
    return out;
}

void blankArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    auto c = static_cast<uint8_t>(graph::GetColor());
    graph::SetFillStyle(graph::SolidFill, 0);
    graph::Bar(x1, y1, x2, y2);
    graph::SetFillStyle(graph::SolidFill, c);
    setDrawColour(c);
}

void drawStatusLine(int16_t item) {
    setDrawColour(7);
    // Filling the bar first wipes the text of the item chosen before.
    drawFilledBox(4, 315, 635, 345);
    // Any other item leaves the bar empty; menuItem is still 0 when start-up draws this screen for
    // the title box.
    if (item >= 1 && item <= 3) {
        setBlack();
        const StatusText& s = statusTexts[item - 1];
        drawText(centreX(s.cells), 326, s.text);
    }
    setDrawColour(15);
}

void drawMainScreen() {
    clearView();
    setDrawColour(7);
    drawDoubleFrame(0, 0, 639, 35);
    drawFilledBox(4, 2, 635, 33);
    setBlack();
    drawText(15, 14, fileNameLabel);
    drawText(105, 14, testFileName);
    drawText(465, 14, headerRight);

    drawRaisedPanel(0, 37, 105, 65, 7, 15, 8);
    drawRaisedPanel(262, 37, 378, 65, 7, 15, 8);
    drawRaisedPanel(535, 37, 639, 65, 7, 15, 8);
    // Must follow all three panels, whose faces would cover the labels.
    drawText(2, 46, menuLabelLine);  // black, or white on the monochrome adapter

    setDrawColour(7);
    drawDoubleFrame(0, 66, 639, 347);

    uint16_t year = 0;
    uint8_t month = 0, day = 0, weekday = 0;
    dos::getDate(year, month, day, weekday);
    DateTexts date = formatDate(year, month, day, weekday);
    setDrawColour(10);
    drawText(10, 277, date.weekday);
    setDrawColour(13);
    drawText(10, 295, date.dateLine);

    setDrawColour(11);
    if (monochrome) {
        drawKeyButton(4, 550, 290, 586, 310, " F1 ");
    } else {
        drawRaisedPanel(550, 290, 586, 315, 7, 15, 8);
        setBlack();
        drawText(553, 295, " F1 ");
    }
    setDrawColour(11);
    drawText(588, 295, "-Help");

    // Comes after the large frame around it and shows the item that was chosen last, so a return
    // to the menu keeps the two in step.
    drawStatusLine(menuItem);
}
