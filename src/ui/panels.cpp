/*
 * Draws the frames, panels, key buttons and header bar that screens are composed of, using
 * rectangles, bars and filled polygons. The parts share the current drawing colour: some read it
 * as their input colour, others set it, and texts take whatever is current, so the order of the
 * colour calls matters. Larger elements are layered from the smaller ones, background first and
 * label last. On the monochrome adapter the panels and box keys switch to outline forms that
 * ignore their colour arguments.
 */
#include "ui/panels.h"

#include <initializer_list>
#include <utility>

#include "graph.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

constexpr auto pageLabelText = thaiCodes<5>("หน้า ");
constexpr auto fileLabelText = thaiCodes<13>("แฟ้มข้อสอบ : ");
constexpr auto countLabelText = thaiCodes<4>("ข้อ ");
// The number or file name is appended straight after a label, so its final blank is the only
// separator between them.
static_assert(pageLabelText.length == 5 && pageLabelText.codes[4] == ' ');
static_assert(fileLabelText.length == 13 && fileLabelText.codes[12] == ' ');
static_assert(countLabelText.length == 4 && countLabelText.codes[3] == ' ');

// FillPoly also draws the border in the current drawing colour, so callers choose that colour
// first. The fill style stays set to `colour` afterwards.
void fillPolygon(std::initializer_list<graph::PointType> points, uint8_t colour) {
    graph::SetFillStyle(graph::SolidFill, colour);
    graph::FillPoly(static_cast<uint16_t>(points.size()), points.begin());
}

// Corners run round the perimeter; swapping two neighbours would make the outline cross itself.
void fillRectPolygon(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    fillPolygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, colour);
}

// The outline form of a raised panel, used on the monochrome adapter and by key buttons.
void drawOutlinePanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graph::Rectangle(x1, y1, x2, y2);
    graph::Rectangle(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y1 + 4), static_cast<int16_t>(x2 - 4),
                     static_cast<int16_t>(y2 - 4));
    // Four diagonals join the corners of the outer rectangle to those of the one 4 pixels inside,
    // giving the bevelled look.
    graph::Line(x1, y1, static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y1 + 4));
    graph::Line(static_cast<int16_t>(x2 - 4), static_cast<int16_t>(y1 + 4), x2, y1);
    graph::Line(static_cast<int16_t>(x2 - 4), static_cast<int16_t>(y2 - 4), x2, y2);
    graph::Line(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y2 - 4), x1, y2);
}

int16_t add(int16_t a, int b) { return static_cast<int16_t>(a + b); }

}  // namespace

const TextView pageLabel = pageLabelText;
const TextView fileLabel = fileLabelText;
const TextView countLabel = countLabelText;

void drawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { graph::Rectangle(x1, y1, x2, y2); }

// The inner frame sits 3 columns and 2 rows in: a frame from (0, 0) to (639, 347) gets its inner
// one from (3, 2) to (636, 345).
void drawDoubleFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graph::Rectangle(x1, y1, x2, y2);
    graph::Rectangle(add(x1, 3), add(y1, 2), add(x2, -3), add(y2, -2));
}

void drawFilledBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    uint16_t colour = graph::GetColor();
    graph::Rectangle(x1, y1, x2, y2);
    graph::SetFillStyle(graph::SolidFill, colour);
    // The bar starts inside the border and leaves a thin unpainted gap: for the box (4, 2)-(635,
    // 34) it covers (7, 4)-(632, 32).
    graph::Bar(add(x1, 3), add(y1, 2), add(x2, -3), add(y2, -2));
}

void drawBlankedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graph::SetFillStyle(graph::SolidFill, 0);
    // Blanks two pixels beyond the frame on each side, and must come before the frame or it would
    // erase it.
    graph::Bar(add(x1, -2), add(y1, -2), add(x2, 2), add(y2, 2));
    drawDoubleFrame(x1, y1, x2, y2);
    graph::SetFillStyle(graph::SolidFill, 1);
}

void drawRaisedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t face, uint8_t light, uint8_t dark) {
    if (monochrome) {
        setDrawColour(15);
        drawOutlinePanel(x1, y1, x2, y2);
        return;
    }
    setDrawColour(0);  // every polygon gets a black outline
    fillRectPolygon(x1, y1, x2, y2, face);
    // An L-shaped strip two pixels wide along the top and left edges; the dark one below mirrors
    // it along the bottom and right, and they meet on the diagonals at the other two corners.
    fillPolygon(
        {{x1, y1}, {x2, y1}, {add(x2, -2), add(y1, 2)}, {add(x1, 2), add(y1, 2)}, {add(x1, 2), add(y2, -2)}, {x1, y2}},
        light);
    fillPolygon({{x1, y2},
                 {add(x1, 2), add(y2, -2)},
                 {add(x2, -2), add(y2, -2)},
                 {add(x2, -2), add(y1, 2)},
                 {x2, y1},
                 {x2, y2}},
                dark);
}

void drawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t face) {
    auto inset = [&](int dx, int dy, auto draw) { draw(add(x1, dx), add(y1, dy), add(x2, -dx), add(y2, -dy)); };
    if (monochrome) {
        drawBlankedFrame(x1, y1, x2, y2);
        for (auto [dx, dy] : {std::pair{1, 1}, {2, 2}, {8, 5}, {9, 5}, {10, 6}})
            inset(dx, dy, [](int16_t a, int16_t b, int16_t c, int16_t d) { graph::Rectangle(a, b, c, d); });
        return;
    }
    setDrawColour(0);
    const std::pair<int, int> insets[] = {{0, 0}, {3, 2}, {7, 5}, {10, 7}, {11, 8}};
    const uint8_t colours[] = {c1, c2, c1, c3, face};
    // Painted from the outside in, each rectangle covering the middle of the one before, so only a
    // band of each stays visible. With the corner at (10, 5), the face starts at (21, 13).
    for (int i = 0; i < 5; ++i)
        inset(insets[i].first, insets[i].second,
              [&](int16_t a, int16_t b, int16_t c, int16_t d) { fillRectPolygon(a, b, c, d, colours[i]); });
}

void drawKeyButton(int16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView label) {
    uint16_t kept = graph::GetColor();
    graph::SetColor(15);
    drawOutlinePanel(x1, y1, x2, y2);
    // (x2 - x1 - 8n) / 2 to the nearest integer, halves away from zero
    int twice = x2 - x1 - 8 * n;
    // Integer division truncates toward zero, so the sign is split off before rounding: a spare
    // width of 61 gives 31, and -3 gives -2.
    int h = twice >= 0 ? (twice + 1) / 2 : -((-twice + 1) / 2);
    setDrawColour(15);
    drawText(add(x1, h), add(y1, 3), label);
    graph::SetColor(kept);
}

// `n` is the text's width in cells and alone decides the centring. The box is filled with the
// caller's colour, so it has to be drawn before the switch to black.
void drawTitleBar(int16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView text) {
    auto c = static_cast<uint8_t>(graph::GetColor());
    setDrawColour(c);
    drawFilledBox(x1, y1, x2, y2);
    setBlack();
    drawText(centreX(n), add(y1, 11), text);
    setDrawColour(c);
}

void clearScreenFramed() {
    clearView();
    drawDoubleFrame(0, 0, 639, 347);
}

void drawHeaderBar(TextView title, TextView fileName, int16_t count) {
    auto c = static_cast<uint8_t>(graph::GetColor());
    setDrawColour(c);
    drawFilledBox(4, 2, 635, 34);
    setBlack();
    drawText(14, 14, title);
    // The name HELP.TXT selects the page form, which shows no file name and prints the count even
    // when negative. For other names a negative count leaves the right side empty.
    if (fileName == TextView("HELP.TXT")) {
        FixedString<160> right(pageLabel);
        right.appendNumber(count);
        drawText(570, 14, right);
    } else {
        FixedString<160> middle(fileLabel);
        middle.append(fileName);
        // Centred by measured cells rather than by code count, since the label contains marks that
        // take no cell of their own.
        drawText(textCentreX(middle), 14, middle);
        if (count >= 0) {
            FixedString<160> right(countLabel);
            right.appendNumber(count);
            drawText(570, 14, right);
        }
    }
    setDrawColour(c);
}

void drawBoxKey(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TextView label, int16_t labelX, int16_t labelY,
                int outline) {
    if (monochrome) {
        drawKeyButton(5, x1, y1, x2, y2, label);
        return;
    }
    drawRaisedPanel(x1, add(y1, 1), x2, add(y2, 5), 7, 15, 8);
    // Zero is a real colour here, so only a negative value means no outline. It goes over the
    // black edge the panel's polygons have just drawn.
    if (outline >= 0) {
        setDrawColour(static_cast<uint8_t>(outline));
        drawRect(x1, add(y1, 1), x2, add(y2, 5));
    }
    setBlack();
    drawText(labelX, labelY, label);
}

void drawCountNotice(int16_t right, TextView title, TextView lead, int16_t count, TextView closing) {
    drawFramedPanel(10, 5, right, 80, 5, 13, 0, 7);
    if (monochrome) setWhite();  // the colour panel leaves black; the monochrome one is black inside
    drawText(30, 25, title);
    FixedString<80> line(lead);
    line.appendNumber(count);
    line.append(closing);
    drawText(30, 50, line);
}
