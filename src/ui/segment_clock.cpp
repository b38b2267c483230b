#include "ui/segment_clock.h"

#include <initializer_list>

#include "dos.h"
#include "graph.h"

namespace {

// A run of pixels in a cell: along a row (from..to are columns) or down a
// column (from..to are rows).
struct Run {
    bool alongRow;
    int8_t at;
    int8_t from;
    int8_t to;
};

constexpr int RunsPerSegment = 3;
struct Segment {
    Run runs[RunsPerSegment];
    int count;
};

// a .. g.  The outer run is the longest, the inner ones a pixel shorter at
// each end, so neighbouring segments never touch.
constexpr Segment segments[7] = {
    {{{true, 0, 2, 9}, {true, 1, 3, 8}}, 2},                             // a, top
    {{{false, 11, 0, 7}, {false, 10, 1, 6}, {false, 9, 2, 5}}, 3},       // b, upper right
    {{{false, 11, 9, 16}, {false, 10, 10, 15}, {false, 9, 11, 14}}, 3},  // c, lower right
    {{{true, 15, 3, 8}, {true, 16, 2, 9}}, 2},                           // d, bottom
    {{{false, 0, 9, 16}, {false, 1, 10, 15}, {false, 2, 11, 14}}, 3},    // e, lower left
    {{{false, 0, 0, 7}, {false, 1, 1, 6}, {false, 2, 2, 5}}, 3},         // f, upper left
    {{{true, 7, 2, 9}, {true, 8, 1, 10}, {true, 9, 2, 9}}, 3},           // g, middle
};

// Segments of "0" .. "9", bit 0 = a .. bit 6 = g.
constexpr uint8_t digitSegments[10] = {
    0b0111111,  // 0: a b c d e f
    0b0000110,  // 1: b c
    0b1011011,  // 2: a b g e d
    0b1001111,  // 3: a b g c d
    0b1100110,  // 4: f g b c
    0b1101101,  // 5: a f g c d
    0b1111101,  // 6: a f e d c g
    0b0000111,  // 7: a b c
    0b1111111,  // 8: all
    0b1101111,  // 9: a b c d f g
};

int16_t at(int16_t base, int offset) { return static_cast<int16_t>(base + offset); }

void drawRun(const Run& run, int16_t x, int16_t y) {
    if (run.alongRow) {
        graph::Line(at(x, run.from), at(y, run.at), at(x, run.to), at(y, run.at));
    } else {
        uint16_t colour = graph::GetColor();
        for (int row = run.from; row <= run.to; ++row) graph::PutPixel(at(x, run.at), at(y, row), colour);
    }
}

// Two diamonds, one above the other, on column 6.
void drawColon(int16_t x, int16_t y) {
    uint16_t colour = graph::GetColor();
    for (int top : {2, 10}) {
        graph::PutPixel(at(x, 6), at(y, top), colour);
        graph::Line(at(x, 5), at(y, top + 1), at(x, 7), at(y, top + 1));
        graph::Line(at(x, 4), at(y, top + 2), at(x, 8), at(y, top + 2));
        graph::Line(at(x, 5), at(y, top + 3), at(x, 7), at(y, top + 3));
        graph::PutPixel(at(x, 6), at(y, top + 4), colour);
    }
}

struct TwoDigits {
    char text[3];
};

TwoDigits twoDigits(uint8_t value) {
    return {{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), '\0'}};
}

// Erases old text at (x, y) by drawing it in the background, then draws the new one in black.
void redraw(const char* oldText, const char* newText, int16_t x, int16_t y, uint16_t background) {
    graph::SetColor(background);
    drawSegmentText(oldText, x, y);
    graph::SetColor(0);
    drawSegmentText(newText, x, y);
}

}  // namespace

void drawSegmentChar(char c, int16_t x, int16_t y) {
    if (c == ':') {
        drawColon(x, y);
        return;
    }
    if (c < '0' || c > '9') return;
    uint8_t lit = digitSegments[c - '0'];
    for (int s = 0; s < 7; ++s) {
        if ((lit & (1u << s)) == 0) continue;
        for (int r = 0; r < segments[s].count; ++r) drawRun(segments[s].runs[r], x, y);
    }
}

void drawSegmentText(const char* text, int16_t x, int16_t y) {
    for (int i = 0; text[i] != '\0'; ++i) drawSegmentChar(text[i], at(x, 16 * i), y);
}

void runClock(int16_t x, int16_t y) {
    const uint16_t background = graph::GetColor();
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    dos::getTime(hour, minute, second, hundredths);
    uint8_t lastHour = hour, lastMinute = minute, lastSecond = second;
    TwoDigits hh = twoDigits(hour), mm = twoDigits(minute), ss = twoDigits(second);

    // Digits of an earlier call may still stand here if the time moved on
    // since; clear them rather than draw over them.
    graph::SetFillStyle(graph::SolidFill, background);
    graph::Bar(x, y, at(x, 123), at(y, 16));
    graph::SetFillStyle(graph::SolidFill, graph::GetColor());

    char full[9] = {hh.text[0], hh.text[1], ':', mm.text[0], mm.text[1], ':', ss.text[0], ss.text[1], '\0'};
    graph::SetColor(0);
    drawSegmentText(full, x, y);
    graph::SetColor(background);

    for (;;) {
        dos::getTime(hour, minute, second, hundredths);
        const TwoDigits oldSs = ss;
        if (second != lastSecond) {
            ss = twoDigits(second);
            if (ss.text[0] != oldSs.text[0]) {
                redraw(oldSs.text, ss.text, at(x, 96), y, background);
            } else {
                const char oldUnit[2] = {oldSs.text[1], '\0'};
                const char newUnit[2] = {ss.text[1], '\0'};
                redraw(oldUnit, newUnit, at(x, 112), y, background);
            }
            lastSecond = second;
        }
        if (minute != lastMinute) {
            TwoDigits old = mm;
            mm = twoDigits(minute);
            redraw(old.text, mm.text, at(x, 48), y, background);
            lastMinute = minute;
        }
        if (hour != lastHour) {
            TwoDigits old = hh;
            hh = twoDigits(hour);
            redraw(old.text, hh.text, at(x, 0), y, background);
            lastHour = hour;
        }
        if (dos::keyPressed()) {
            graph::SetColor(background);
            return;
        }
    }
}
