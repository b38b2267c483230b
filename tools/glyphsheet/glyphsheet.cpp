// khosop-glyphsheet: draws the built-in font through the graphics stand-in and
// writes a glyph sheet as a PNG: every glyph enlarged with its code and
// its cell, then Thai and ASCII sample lines at 1x and enlarged.
//
//   khosop-glyphsheet OUT.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graph.h"
#include "png_stored.h"
#include "ui/charset.h"
#include "ui/font.h"
#include "ui/text.h"

namespace {

// Draws glyphs and sample lines on graphics page 0, reads the set pixels back and copies them
// enlarged to an RGB canvas, which ends up as a PNG. Page 0 is scratch space shared by textLine,
// label and glyphTile: each clears it, draws near one fixed pen position and copies the result
// before the next use. The page only tells set from unset; the sheet's colours are chosen at the
// copy. main sets up the graphics first, then works down the canvas with a running y, and finally
// cuts the canvas to the height used.
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Ink = 0x000000;
constexpr uint32_t CellGrid = 0xE4E4E4;
constexpr uint32_t CellBox = 0x9090C0;
constexpr uint32_t Baseline = 0xF0A0A0;
constexpr uint32_t Label = 0x303080;
constexpr uint32_t Heading = 0x802020;

struct Canvas {
    int width;
    int height;
    std::vector<uint32_t> rgb;
    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), White) {}
    // Points outside the canvas are dropped, and fill relies on this, so callers may draw over an
    // edge.
    void set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) rgb[static_cast<std::size_t>(y) * width + x] = c;
    }
    void fill(int x, int y, int w, int h, uint32_t c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) set(x + i, y + j, c);
    }
};

// An uncompressed PNG: the platform's stored-deflate writer, no zlib needed.
bool writePng(const Canvas& c, const char* path) {
    // The text put here is dropped; main prints its own message when the result is false.
    std::string error;
    return host::writeFileBytes(path, host::storedRgbPng(c.width, c.height, c.rgb), error);
}

// ---- drawing through the font and copying the page into the canvas -----------

constexpr int16_t PenX = 16;
// Leaves room above and below for the copied rows, 120 - 14 = 106 to 120 + 21 = 141.
constexpr int16_t PenY = 120;

// Rows and columns around the pen that a copy takes.
constexpr int RowFrom = -14;
// Both ends are copied, which makes 36 rows.
constexpr int RowTo = 21;

// Colour 0 is set for the clearing, then 15 for the drawing that follows; blit takes every pixel
// that is not 0.
void clearPage() {
    graph::SetColor(0);
    graph::ClearViewPort();
    graph::SetColor(15);
}

// Copies columns x0..x1, rows y0..y1 of page 0 to the canvas at (cx, cy), scaled.
void blit(Canvas& canvas, int x0, int y0, int x1, int y1, int cx, int cy, int scale, uint32_t colour) {
    // Both ends are included. Unset pixels are skipped rather than painted white, so copies may
    // overlap without wiping each other out; the line spacing in main depends on it.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (graph::pagePixel(0, x, y) != 0)
                canvas.fill(cx + (x - x0) * scale, cy + (y - y0) * scale, scale, scale, colour);
}

// Draws a text at 1x on the page and copies it; returns the height used.
int textLine(Canvas& canvas, int cx, int cy, int scale, TextView text, uint32_t colour = Ink) {
    clearPage();
    drawText(PenX, PenY, text);
    // Counts 8-pixel cells to find how far right to copy. Marks of these two classes and the codes
    // 19 and 92 are left out of the count.
    int cells = 0;
    for (uint16_t i = 0; i < text.length; ++i)
        if (font::glyphClass(text[i]) != font::GlyphClass::Mark &&
            font::glyphClass(text[i]) != font::GlyphClass::StackingMark && text[i] != 19 && text[i] != 92)
            ++cells;
    // Takes 8 columns more on each side for strokes that reach out of their cell, but stops at the
    // page's edge: 55 cells end at column 16 + 440 + 8 = 464. The + 0 makes the second argument an
    // int, as std::min needs both of one type.
    blit(canvas, PenX - 8, PenY + RowFrom, std::min(PenX + 8 * cells + 8, graph::GetMaxX() + 0), PenY + RowTo, cx, cy,
         scale, colour);
    return (RowTo - RowFrom + 1) * scale;
}

void label(Canvas& canvas, int cx, int cy, int scale, const char* ascii, uint32_t colour) {
    clearPage();
    drawText(PenX, PenY, TextView(ascii));
    // Takes one cell per character, which suits plain ASCII only. An empty title copies a single
    // blank column, so nothing appears.
    auto n = static_cast<int>(std::strlen(ascii));
    blit(canvas, PenX, PenY + 1, PenX + 8 * n, PenY + 13, cx, cy, scale, colour);
}

// One glyph enlarged: its cell box, the cell grid around it, the baseline.
constexpr int TileScale = 4;
constexpr int TileCol0 = -5;
constexpr int TileCol1 = 8;
constexpr int TileRow0 = -9;
constexpr int TileRow1 = 20;
// 14 columns x 4 = 56 pixels wide. The height below is 30 rows x 4 = 120, plus 30 for the code
// number above the glyph.
constexpr int TileWidth = (TileCol1 - TileCol0 + 1) * TileScale;
constexpr int TileHeight = (TileRow1 - TileRow0 + 1) * TileScale + 30;

void glyphTile(Canvas& canvas, int cx, int cy, uint8_t code) {
    char number[8];
    std::snprintf(number, sizeof number, "%d", code);
    label(canvas, cx, cy, 2, number, Label);
    // The number is 13 rows at scale 2, 26 pixels, and so ends above the grid.
    int gy = cy + 30;
    for (int r = TileRow0; r <= TileRow1; ++r)
        for (int c = TileCol0; c <= TileCol1; ++c) {
            int px = cx + (c - TileCol0) * TileScale;
            int py = gy + (r - TileRow0) * TileScale;
            bool inCell = c >= 0 && c <= 7 && r >= 0 && r <= 14;
            // The baseline is tested first, so row 11 keeps its colour across the whole tile,
            // inside the cell and out.
            uint32_t dot = r == 11 ? Baseline : (inCell ? CellBox : CellGrid);
            canvas.set(px, py, dot);
        }
    // The page still holds the number that label drew; without this it would be copied as part of
    // the glyph.
    clearPage();
    int16_t x = PenX;
    int16_t y = PenY;
    font::GlyphClass cls = font::glyphClass(code);
    bool mark = cls == font::GlyphClass::Mark || cls == font::GlyphClass::StackingMark ||
                cls == font::GlyphClass::UnderlineMark;
    // A mark is drawn with the pen one cell further on, while the copy below still counts its
    // columns from PenX.
    if (mark) x = static_cast<int16_t>(x + 8);
    drawGlyph(code, 32, x, y);
    // A set pixel becomes a 3 x 3 square shifted by one, so the grid dot in the corner of each 4 x
    // 4 square stays visible.
    for (int r = TileRow0; r <= TileRow1; ++r)
        for (int c = TileCol0; c <= TileCol1; ++c)
            if (graph::pagePixel(0, PenX + c, PenY + r) != 0)
                canvas.fill(cx + (c - TileCol0) * TileScale + 1, gy + (r - TileRow0) * TileScale + 1, TileScale - 1,
                            TileScale - 1, Ink);
}

// ---- the sample texts -----------------------------------------------------------

constexpr auto alphabet1 = thai("ก ข ฃ ค ฅ ฆ ง จ ฉ ช ซ ฌ ญ ฎ ฏ ฐ ฑ ฒ ณ ด ต ถ");
constexpr auto alphabet2 = thai("ท ธ น บ ป ผ ฝ พ ฟ ภ ม ย ร ล ว ศ ษ ส ห ฬ อ ฮ");
constexpr auto alphabetTight = thai("กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ");
constexpr auto vowels = thai("ะ า ำ เ แ โ ใ ไ ๆ ฯ ๅ ฤ ฦ ฿ ๐๑๒๓๔๕๖๗๘๙");
constexpr auto marks = thai("กิ กี กึ กื กั ก็ กํ ก่ ก้ ก๊ ก๋ ก์ ก๎ กุ กู กฺ");
constexpr auto stacked = thai("กี่ กี้ กิ๊ กื๋ ที่ ปู่ กี่ ผู้ ฟื้น น้ำ ค่ำ ซ้ำ ป่า ฝ้าย");
constexpr auto words1 = thai("น้ำ ที่ ปู่ กี่ ผู้ ฟื้น ศึกษา สวัสดีครับ");
constexpr auto words2 = thai("ข้อสอบปรนัย เลือกคำตอบที่ถูกต้อง");
constexpr auto words3 = thai("ถ้าท่านต้องการออกจากโปรแกรม กรุณากดปุ่ม Esc");
constexpr auto words4 = thai("ภาษาไทย ฎีกา ปฏิบัติ ฐานะ หญิง ฑูต ผู้เฒ่า เณร ฌาน ฬา ศีล ษมา");
constexpr auto pairs = thai("ด ต  บ ป ษ  ถ ภ  ข ช  ค ด ศ  พ ฟ  ผ ฝ  ม ฆ  ฎ ฏ  ล ส  อ ฮ  ร ว");
constexpr auto tallMarks = thai("ป่า ปู่ย่า ปี่ ฝั่ง ฟ้า ฟื้น เป็น ปิ ปั้น นาฬิกา ฬี่");
constexpr auto footed = thai("หญิง บุญ ญุ ญู กฎุ ฎู ปฏุ ฏู ฐุ ฐู ฐฺ");
constexpr auto lookalikes = thai("ชา ซา ดำ คำ ศอ สอ ลอ ฅน สั่ง สิ่ง ๑๒๓ ฤดู ถึง");
constexpr char ascii1[] = "The quick brown fox jumps over the lazy dog. 0123456789";
constexpr char ascii2[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! #$%&'()*+,-./:;<=>?@[]^_{|}~";

// Code 19 stands before and after each underlined stretch, so " and " between the two pairs stays
// plain.
FixedString<160> underlined() {
    FixedString<160> t;
    t.push(19);
    t.append(thai("ข้อ ๑"));
    t.push(19);
    t.append(TextView(" and "));
    t.push(19);
    t.append(TextView("underlined"));
    t.push(19);
    return t;
}

// 1 + 6 + 1 + 6 + 1 = 15 cells, the same layout as boxRow; the two must stay equal or the box's
// columns no longer meet.
FixedString<160> boxTop() {
    FixedString<160> t;
    t.push(151);
    for (int i = 0; i < 6; ++i) t.push(149);
    t.push(157);
    for (int i = 0; i < 6; ++i) t.push(149);
    t.push(152);
    return t;
}

FixedString<160> boxRow(uint8_t left, uint8_t middle, uint8_t right, uint8_t fill) {
    FixedString<160> t;
    t.push(left);
    for (int i = 0; i < 6; ++i) t.push(fill);
    t.push(middle);
    for (int i = 0; i < 6; ++i) t.push(fill);
    t.push(right);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // An option is never taken for the name of the file to write.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: khosop-glyphsheet OUT.png\n");
        return 0;
    }
    // The count is tested first, so argv[1] is read only when it is there.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: khosop-glyphsheet OUT.png\n");
        return 2;
    }
    int16_t driver = graph::VGA;
    int16_t mode = graph::VGAMed;
    graph::setInstalledAdapter(graph::Adapter::Vga);
    graph::InitGraph(driver, mode, "");
    graph::SetActivePage(0);
    graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);

    std::vector<uint8_t> codes;
    // Counts in an int because a uint8_t could not reach 256 and the loop would not end.
    for (int c = 32; c < 256; ++c) {
        auto code = static_cast<uint8_t>(c);
        if (font::glyphClass(code) != font::GlyphClass::NoGlyph && code != 32) codes.push_back(code);
    }

    constexpr int Width = 1400;
    constexpr int Margin = 20;
    // (1400 - 40) / (56 + 8) gives 21 tiles per row.
    constexpr int TilesPerRow = (Width - 2 * Margin) / (TileWidth + 8);
    // Rounds up so that a partly filled last row counts: 22 glyphs give (22 + 20) / 21 = 2 rows.
    int tileRows = (static_cast<int>(codes.size()) + TilesPerRow - 1) / TilesPerRow;
    // A generous reserve for everything below the tiles. Points past the canvas are dropped
    // silently, so raise it when adding many samples; the surplus is cut off at the end.
    int linesHeight = 2600;
    Canvas canvas(Width, Margin + 40 + tileRows * (TileHeight + 10) + linesHeight);

    int y = Margin;
    label(canvas, Margin, y, 3, "Glyphs: code, cell (rows 0..14, baseline red), 4x", Heading);
    y += 50;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int col = static_cast<int>(i) % TilesPerRow;
        int row = static_cast<int>(i) / TilesPerRow;
        glyphTile(canvas, Margin + col * (TileWidth + 8), y + row * (TileHeight + 10), codes[i]);
    }
    y += tileRows * (TileHeight + 10) + 10;

    struct Sample {
        const char* title;
        TextView text;
    };
    FixedString<160> u = underlined();
    FixedString<160> b1 = boxTop();
    FixedString<160> b2 = boxRow(150, 150, 150, 32);
    FixedString<160> b3 = boxRow(155, 159, 156, 149);
    FixedString<160> b4 = boxRow(153, 158, 154, 149);
    const Sample samples[] = {
        {"alphabet", alphabet1},
        {"", alphabet2},
        {"alphabet, no gaps", alphabetTight},
        {"vowels, signs, digits", vowels},
        {"marks over ko kai", marks},
        {"stacked marks", stacked},
        {"words", words1},
        {"sentence", words2},
        {"sentence", words3},
        {"rare letters", words4},
        {"pairs told apart", pairs},
        {"marks over tall stems", tallMarks},
        {"lower vowels under feet", footed},
        {"look-alikes", lookalikes},
        {"ascii", TextView(ascii1)},
        {"ascii", TextView(ascii2)},
        {"underline", u},
    };

    label(canvas, Margin, y, 3, "Text at 1x", Heading);
    y += 50;
    for (const Sample& s : samples) {
        // The copy of a text line begins 14 rows above its cell, so the title is moved down by as
        // much to stand beside it.
        label(canvas, Margin, y + 14, 1, s.title, Label);
        // Lines stand 36 - 6 = 30 pixels apart, so the blank edges of neighbouring copies overlap.
        y += textLine(canvas, Margin + 200, y, 1, s.text) - 6;
    }
    const FixedString<160>* box[] = {&b1, &b2, &b3, &b2, &b4};
    // 36 - 21 = 15 is the height of one cell, rows 0 to 14, so the box's rows join without a gap.
    // At 3x the same sum is 108 - 63 = 45.
    for (const FixedString<160>* line : box) y += textLine(canvas, Margin + 200, y, 1, *line) - 21;
    y += 40;

    label(canvas, Margin, y, 3, "Text at 3x", Heading);
    y += 50;
    const Sample big[] = {
        {"", words1}, {"", words2},    {"", alphabetTight}, {"", marks},      {"", stacked},
        {"", pairs},  {"", tallMarks}, {"", footed},        {"", lookalikes},
    };
    for (const Sample& s : big) y += textLine(canvas, Margin, y, 3, s.text) - 30;
    for (const FixedString<160>* line : box) y += textLine(canvas, Margin, y, 3, *line) - 21 * 3;

    // The pixels are stored row by row and the width stays the same, so shortening the vector
    // removes only rows at the bottom.
    canvas.height = std::min(canvas.height, y + 120);
    canvas.rgb.resize(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height));
    graph::CloseGraph();
    if (!writePng(canvas, argv[1])) {
        std::fprintf(stderr, "khosop-glyphsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d x %d, %zu glyphs\n", argv[1], canvas.width, canvas.height, codes.size());
    return 0;
}
