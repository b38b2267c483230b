// Draws the title picture through the graphics stand-in and writes it as the
// screen-image file TITLE2.FIG (112 rows of 134-byte records, 16 colours).
//
//   khosop-titlepic OUT.FIG [PREVIEW.PGM]
#include <cstdio>
#include <cstring>
#include <vector>

#include "graph.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

constexpr int Left = 198, Top = 120;  // where the program puts the picture
constexpr int Width = 249, Height = 112;
constexpr int Right = Left + Width - 1, Bottom = Top + Height - 1;

void bar(int x1, int y1, int x2, int y2, uint8_t colour) {
    graph::SetFillStyle(graph::SolidFill, colour);
    graph::Bar(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
}

void line(int x1, int y1, int x2, int y2, uint8_t colour) {
    graph::SetColor(colour);
    graph::Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
}

void pixel(int x, int y, uint8_t colour) { graph::PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour); }

// Text drawn at `scale` times the font's size: drawn once at 1x on the hidden
// page, then each lit pixel painted as a block over an edge of `edge`: a
// shadow below right, or an outline all round.  The monochrome adapter shows
// only the picture's lowest colour plane, so an even edge colour keeps the
// words visible there on the odd colours of the background.
enum class Edge { Shadow, Outline };

void bigText(int x, int y, TextView text, int scale, uint8_t colour, uint8_t edgeColour, Edge edge) {
    graph::SetActivePage(1);
    graph::ClearViewPort();
    graph::SetColor(15);
    drawText(20, 20, text);
    std::vector<std::pair<int, int>> lit;
    for (int py = 0; py < 60; ++py)
        for (int px = 0; px < 400; ++px)
            if (graph::pagePixel(1, px, py) != 0) lit.emplace_back(px - 20, py - 20);
    graph::SetActivePage(0);
    auto block = [&](int dx, int dy, uint8_t c) {
        for (auto [px, py] : lit)
            bar(x + px * scale + dx, y + py * scale + dy, x + px * scale + scale - 1 + dx,
                y + py * scale + scale - 1 + dy, c);
    };
    if (edge == Edge::Shadow) {
        block(1, 1, edgeColour);
    } else {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) block(dx, dy, edgeColour);
    }
    block(0, 0, colour);
}

void drawBackground() {
    // Bands from dark blue at the top to cyan at the bottom, dithered where they meet.
    const uint8_t bands[] = {1, 1, 9, 3};
    for (int y = Top; y <= Bottom; ++y) {
        int t = (y - Top) * 4;
        int band = t / Height, next = band < 3 ? band + 1 : 3;
        int within = t % Height;
        for (int x = Left; x <= Right; ++x) {
            bool dither = within > Height * 3 / 4 && ((x + y) & 1);
            pixel(x, y, dither ? bands[next] : bands[band]);
        }
    }
    graph::SetColor(11);
    graph::Rectangle(Left, Top, Right, Bottom);
    graph::SetColor(3);
    graph::Rectangle(Left + 2, Top + 2, Right - 2, Bottom - 2);
}

// An answer sheet with a column of bubbles, one filled in each row, and a pencil across it.
void drawEmblem() {
    int sx = Left + 12, sy = Top + 14, sw = 52, sh = 80;
    bar(sx + 3, sy + 3, sx + sw + 3, sy + sh + 3, 8);  // shadow
    bar(sx, sy, sx + sw, sy + sh, 15);
    graph::SetColor(7);
    graph::Rectangle(static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(sx + sw),
                     static_cast<int16_t>(sy + sh));
    bar(sx + 4, sy + 4, sx + sw - 4, sy + 9, 4);  // heading strip
    const int answers[] = {2, 0, 3, 1, 2, 0};
    for (int row = 0; row < 6; ++row) {
        int cy = sy + 17 + row * 10;
        for (int col = 0; col < 4; ++col) {
            int cx = sx + 9 + col * 11;
            bool filled = answers[row] == col;
            // a small round bubble
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int r2 = dx * dx + dy * dy;
                    if (filled && r2 <= 9) pixel(cx + dx, cy + dy, 8);
                    else if (!filled && r2 >= 5 && r2 <= 10) pixel(cx + dx, cy + dy, 8);
                }
        }
    }
    // The pencil: from the top right of the sheet down to a filled bubble.
    int x0 = sx + sw + 14, y0 = sy - 6, x1 = sx + 25, y1 = sy + 45;
    for (int k = -3; k <= 3; ++k) line(x0 + k, y0 - k / 2, x1 + 8 + k, y1 - 8 - k / 2, k == 0 ? 6 : 14);
    for (int k = -3; k <= 3; ++k) line(x0 + k, y0 - k / 2, x0 + 5 + k, y0 - 7 - k / 2, 13);  // eraser
    for (int k = -3; k <= 3; ++k) line(x1 + 8 + k, y1 - 8 - k / 2, x1, y1, 12);              // wood
    for (int k = -3; k <= 3; ++k) line(x1 + 8 + k, y1 - 8 - k / 2, x1 + 8, y1 - 8, 14);
    line(x1 + 8 + 3, y1 - 8 - 1, x1, y1, 6);
    line(x1 + 8 - 3, y1 - 8 + 1, x1, y1, 6);
    line(x1 + 3, y1 - 3, x1, y1, 8);  // lead
    pixel(x1, y1, 8);
}

// The words stand centred over the part of the picture right of the emblem,
// each clear of the one above it, marks included.
void drawTitle() {
    constexpr int textCentre = Left + 162;
    constexpr auto thaiName = thai("ข้อสอบ");
    bigText(textCentre - 3 * 4 * charset::cellCount(thaiName), Top + 22, thaiName, 3, 14, 8, Edge::Shadow);
    bigText(textCentre - 2 * 4 * 6, Top + 60, "KHOSOP", 2, 15, 8, Edge::Outline);
    constexpr auto tagline = thai("ทดสอบปรนัย");
    graph::SetColor(0);
    drawText(static_cast<int16_t>(textCentre - 4 * charset::cellCount(tagline)), Top + 92, tagline);
}

}  // namespace

int main(int argc, char** argv) {
    // An option is never taken for the name of the file to write.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: khosop-titlepic OUT.FIG\n");
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: khosop-titlepic OUT.FIG\n");
        return 2;
    }
    graph::setInstalledAdapter(graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    graph::SetActivePage(0);
    clearView();
    drawBackground();
    drawEmblem();
    drawTitle();

    std::vector<uint8_t> file;
    const char signature[] = "ZEK_*.FIG  save screen for  ZEK ";
    file.push_back(32);
    file.insert(file.end(), signature, signature + 32);
    file.insert(file.end(), 5, 0);
    uint32_t record = graph::ImageSize(Left, Top, Right, Top);
    file.push_back(static_cast<uint8_t>(record & 0xFF));
    file.push_back(static_cast<uint8_t>(record >> 8));
    file.push_back(static_cast<uint8_t>((Height - 1) & 0xFF));
    file.push_back(static_cast<uint8_t>((Height - 1) >> 8));
    std::vector<uint8_t> row(record);
    for (int y = Top; y <= Bottom; ++y) {
        graph::GetImage(Left, static_cast<int16_t>(y), Right, static_cast<int16_t>(y), row.data());
        file.insert(file.end(), row.begin(), row.end());
    }
    if (file.size() != 15050) {
        std::fprintf(stderr, "khosop-titlepic: the picture came out %zu bytes, not 15050\n", file.size());
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    graph::CloseGraph();
    return 0;
}
