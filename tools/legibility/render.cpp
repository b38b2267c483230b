// khosop-legibility: draws lines of text with the program's own font, each
// as a question line is drawn on the question screen, and writes each as a
// black-on-white PGM: the inked part of the line enlarged by nearest
// neighbour, with a white margin.  The measuring script reads these.
//
//   khosop-legibility LINES.txt OUTDIR [--scale N] [--margin PIXELS]
//
// LINES.txt holds UTF-8 lines; line k (from 1) becomes OUTDIR/k.pgm.  A line
// with a character the font has no code for, or wider than the screen, stops
// the run with a message naming it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graph.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/text.h"

namespace {

// Where the question screen draws its first line.
constexpr int16_t PenX = 18;
constexpr int16_t PenY = 45;
// Every row a line can ink: a raised tone over a sara am up to the lowest mark below.
constexpr int RowFrom = -15;
constexpr int RowTo = 18;

bool encodeLine(const std::string& utf8, FixedString<MaxTextCodes>& out, std::string& fault) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t at = i;
        char32_t u = charset::decodeUtf8(utf8.data(), utf8.size(), i);
        int code = charset::codeFor(u);
        if (code < 0) {
            fault = "no code for the character at byte " + std::to_string(at);
            return false;
        }
        if (out.length == MaxTextCodes) {
            fault = "more than " + std::to_string(MaxTextCodes) + " codes";
            return false;
        }
        out.push(static_cast<uint8_t>(code));
    }
    return true;
}

bool writePgm(const std::string& path, int width, int height, const std::vector<uint8_t>& grey) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", width, height);
    bool ok = std::fwrite(grey.data(), 1, grey.size(), f) == grey.size();
    return std::fclose(f) == 0 && ok;
}

// Draws one line and writes its enlarged crop; an empty drawing gives a small white picture.
bool renderLine(TextView text, const std::string& path, int scale, int margin) {
    graph::SetColor(0);
    graph::ClearViewPort();
    setDrawColour(15);
    drawText(PenX, PenY, text);
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    int maxX = graph::GetMaxX();
    for (int y = PenY + RowFrom; y <= PenY + RowTo; ++y)
        for (int x = 0; x <= maxX; ++x)
            if (graph::pagePixel(0, x, y) != 0) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    bool inked = x1 >= 0;
    if (!inked) x0 = x1 = y0 = y1 = 0;
    int w = (x1 - x0 + 1) * scale + 2 * margin;
    int h = (y1 - y0 + 1) * scale + 2 * margin;
    std::vector<uint8_t> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
    if (inked)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (graph::pagePixel(0, x, y) != 0)
                    for (int j = 0; j < scale; ++j)
                        for (int i = 0; i < scale; ++i)
                            grey[static_cast<std::size_t>(margin + (y - y0) * scale + j) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(margin + (x - x0) * scale + i)] = 0;
    return writePgm(path, w, h, grey);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: khosop-legibility LINES.txt OUTDIR [--scale N] [--margin PIXELS]\n");
        return 2;
    }
    int scale = 4;
    int margin = 40;
    for (int k = 3; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--scale") == 0) scale = std::atoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--margin") == 0) margin = std::atoi(argv[k + 1]);
        else {
            std::fprintf(stderr, "khosop-legibility: unknown option %s\n", argv[k]);
            return 2;
        }
    }
    if (scale < 1 || scale > 16 || margin < 0 || margin > 400) {
        std::fprintf(stderr, "khosop-legibility: scale 1..16, margin 0..400\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "khosop-legibility: cannot read %s\n", argv[1]);
        return 1;
    }
    graph::setInstalledAdapter(graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    graph::SetActivePage(0);

    std::string line;
    int number = 0;
    int maxCells = (graph::GetMaxX() + 1 - PenX) / 8;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FixedString<MaxTextCodes> text;
        std::string fault;
        if (!encodeLine(line, text, fault)) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, fault.c_str());
            return 1;
        }
        if (charset::cellCount(text) > maxCells) {
            std::fprintf(stderr, "%s:%d: %d cells, wider than the screen's %d\n", argv[1], number,
                         charset::cellCount(text), maxCells);
            return 1;
        }
        std::string path = std::string(argv[2]) + "/" + std::to_string(number) + ".pgm";
        if (!renderLine(text, path, scale, margin)) {
            std::fprintf(stderr, "khosop-legibility: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    graph::CloseGraph();
    return 0;
}
