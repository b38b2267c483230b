/*
 * Checks how screen rectangles are saved to byte buffers and put back: the size asked for, the
 * exact bytes for each adapter, the round trip, the ways of combining with the screen, and how far
 * a put reads. Tests draw a known picture, fetch it with GetImage into a buffer sized by
 * ImageSize, and compare either the bytes or the pixels after PutImage. The layout follows the
 * adapter in force, so start() must come before sizing, getting or putting.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/graph/graph_testing.h"

using namespace graph_testing;
using Picture = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

namespace {

// Draws a picture given as text ('.' or a hex digit a pixel) at a screen position.
void draw(int x0, int y0, const Picture& rows) {
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char ch = rows[y][x];
            // The '.' test has to come first: '.' sorts below '9' and would otherwise give -2.
            // Letters must be capitals, so 'F' gives 15.
            const auto c = static_cast<uint16_t>(ch == '.' ? 0 : ch <= '9' ? ch - '0' : ch - 'A' + 10);
            graph::PutPixel(s16(x0 + static_cast<int>(x)), s16(y0 + static_cast<int>(y)), c);
        }
}

Bytes getImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Both corners are part of the image. ImageSize counts the header and two spare bytes as well
    // as the rows, and the buffer must hold them all.
    Bytes b(graph::ImageSize(x1, y1, x2, y2));
    graph::GetImage(x1, y1, x2, y2, b.data());
    return b;
}

}  // namespace

struct SizeCase {
    graph::Adapter adapter;
    int16_t x1, y1, x2, y2;
    uint32_t size;
};

// The size is 6 + rows x planes x bytes per plane row, with four planes on Vga and one on
// Hercules, and the width rounded up to whole bytes. From x 185 to 461 is 277 pixels, hence 35
// bytes; going from 8 to 9 pixels on Vga adds one byte in each plane, 10 to 14.
TEST(GraphImage, ImageSizeIsHeaderRowsPlanesAndBytesPerPlane) {
    const SizeCase cases[] = {
        {graph::Adapter::Vga, 0, 0, 639, 0, 326},          // one full row, 6 + 4 x 80
        {graph::Adapter::Hercules, 0, 0, 719, 90, 8196},   // 6 + 91 x 90
        {graph::Adapter::Vga, 185, 110, 461, 244, 18906},  // 6 + 135 x 4 x 35
        {graph::Adapter::Vga, 461, 244, 185, 110, 18906},  // corners in the other order
        {graph::Adapter::Vga, 0, 0, 0, 0, 10},
        {graph::Adapter::Hercules, 0, 0, 0, 0, 7},
        {graph::Adapter::Vga, 0, 0, 7, 0, 10},
        {graph::Adapter::Vga, 0, 0, 8, 0, 14},
        {graph::Adapter::Hercules, 0, 0, 8, 1, 10},
        {graph::Adapter::Vga, 0, 0, 639, 349, 112006},
        {graph::Adapter::Hercules, 0, 0, 719, 347, 31326},
    };
    for (const SizeCase& c : cases) {
        // The same corners give different sizes by adapter, so the mode is started anew for each
        // case.
        start(c.adapter);
        EXPECT_EQ(graph::ImageSize(c.x1, c.y1, c.x2, c.y2), c.size)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
    graph::setInstalledAdapter(graph::Adapter::Vga);
}

// The buffer's bytes, as screen-image files hold them.
TEST_F(ColourGraph, ColourImageLayoutIsFourPlanesPerRow) {
    const Picture pic{".123456789", "F........."};
    draw(20, 30, pic);
    // The 0xAA filling also shows that GetImage itself writes the two spare bytes as 0.
    Bytes b(22 + 1, 0xAA);  // one sentinel byte past the image
    ASSERT_EQ(graph::ImageSize(20, 30, 29, 31), 22u);
    graph::GetImage(20, 30, 29, 31, b.data());
    // Plane 0 holds the lowest bit of each colour number and the leftmost pixel is the top bit of
    // a byte. Colours 0 to 7 thus give 0x55 in plane 0, and colours 8 and 9 give 0xC0 in the
    // second byte of plane 3.
    const Bytes expected{9,    0,    1,    0,                             // width - 1, height - 1
                         0x55, 0x40, 0x33, 0x00, 0x0F, 0x00, 0x00, 0xC0,  // row 0, planes 0..3
                         0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00,  // row 1
                         0,    0,                                         // spare
                         0xAA};
    EXPECT_EQ(b, expected);

    // and the same bytes put back give the same pixels
    graph::PutImage(100, 100, b.data(), graph::CopyPut);
    // Ten pixels use two bits of the second byte; the blank eleventh column shows that the
    // remaining bits are not drawn.
    EXPECT_EQ(picture(0, 100, 100, 110, 102), (Picture{".123456789.", "F..........", "..........."}));
}

TEST_F(MonoGraph, MonochromeImageLayoutIsOnePlaneWithWhiteAsOne) {
    draw(40, 0, {"F.F......F"});
    Bytes b(8 + 1, 0xAA);
    ASSERT_EQ(graph::ImageSize(40, 0, 49, 0), 8u);
    graph::GetImage(40, 0, 49, 0, b.data());
    // Pixels 0 and 2 give 0xA0, and pixel 9 is the second bit of the next byte, 0x40.
    EXPECT_EQ(b, (Bytes{9, 0, 0, 0, 0xA0, 0x40, 0, 0, 0xAA}));

    const Bytes twoRows{9, 0, 1, 0, 0x81, 0x80, 0x7F, 0xC0, 0, 0};
    graph::PutImage(0, 10, twoRows.data(), graph::CopyPut);
    EXPECT_EQ(picture(0, 0, 10, 10, 11), (Picture{"F......FF..", ".FFFFFFFFF."}));
}

TEST_P(EachAdapter, WholeScreenSurvivesGetAndPut) {
    for (int i = 0; i < 300; ++i) {
        graph::SetColor(static_cast<uint16_t>(i % 16));
        // Some ends lie beyond x 639, so on Vga those lines are clipped at the edge.
        graph::Line(s16(i * 7 % 700), s16(i * 13 % 340), s16(i * 29 % 710), s16(i * 3 % 345));
    }
    const auto before = wholePage(0);
    const Bytes b = getImage(0, 0, graph::GetMaxX(), graph::GetMaxY());
    // The screen is wiped first, so the picture compared below can come only from the buffer.
    graph::ClearViewPort();
    graph::PutImage(0, 0, b.data(), graph::CopyPut);
    EXPECT_EQ(wholePage(0), before);
}

struct PutCase {
    uint16_t mode;
    const char* name;
    // Takes both pixels as stored numbers, so the same function serves both adapters.
    uint8_t (*expected)(uint8_t src, uint8_t dst);
};
void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

class PutModes : public testing::TestWithParam<std::tuple<graph::Adapter, PutCase>> {
protected:
    void SetUp() override { start(std::get<0>(GetParam())); }
    void TearDown() override { graph::setInstalledAdapter(graph::Adapter::Vga); }
};

TEST_P(PutModes, WriteEachPixelByTheMode) {
    const bool mono = std::get<0>(GetParam()) == graph::Adapter::Hercules;
    const PutCase& m = std::get<1>(GetParam());
    // PutModes does not derive from EachAdapter, so the mapping is repeated here.
    auto stored = [&](int c) { return static_cast<uint8_t>(mono && c != 0 ? 15 : c); };
    // Source: every colour once, and reversed in a second row.
    for (int i = 0; i < 16; ++i) {
        // With the second row reversed, a put that mixed up rows or columns would show.
        graph::PutPixel(s16(i), 0, static_cast<uint16_t>(i));
        graph::PutPixel(s16(i), 1, static_cast<uint16_t>(15 - i));
    }
    const Bytes b = getImage(0, 0, 15, 1);
    graph::SetFillStyle(graph::SolidFill, 5);
    graph::Bar(100, 50, 120, 60);
    // The image was taken at x 0 and goes to x 102, which is not a multiple of 8, so its bits do
    // not line up with screen bytes. With XorPut, source 3 on 5 must give 6 on Vga.
    graph::PutImage(102, 52, b.data(), m.mode);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t src = stored(y == 0 ? x : 15 - x);
            EXPECT_EQ(graph::pagePixel(0, 102 + x, 52 + y), m.expected(src, stored(5)))
                << "source " << int(src) << " at " << x << "," << y;
        }
    // The image covers x 102 to 117 and y 52 to 53; its neighbours on the left, right and below
    // must keep the bar's colour.
    EXPECT_EQ(graph::pagePixel(0, 101, 52), stored(5));
    EXPECT_EQ(graph::pagePixel(0, 118, 52), stored(5));
    EXPECT_EQ(graph::pagePixel(0, 102, 54), stored(5));
}

INSTANTIATE_TEST_SUITE_P(
    GraphImage, PutModes,
    testing::Combine(
        testing::Values(graph::Adapter::Vga, graph::Adapter::Hercules),
        testing::Values(PutCase{graph::CopyPut, "Copy", [](uint8_t s, uint8_t) { return s; }},
                        PutCase{graph::NotPut, "Not", [](uint8_t s, uint8_t) { return static_cast<uint8_t>(15 - s); }},
                        PutCase{graph::XorPut, "Xor", [](uint8_t s, uint8_t d) { return static_cast<uint8_t>(s ^ d); }},
                        PutCase{graph::OrPut, "Or", [](uint8_t s, uint8_t d) { return static_cast<uint8_t>(s | d); }},
                        PutCase{graph::AndPut, "And",
                                [](uint8_t s, uint8_t d) { return static_cast<uint8_t>(s & d); }})),
    [](const testing::TestParamInfo<std::tuple<graph::Adapter, PutCase>>& i) {
        // Joins both parameters, as in "HerculesXor", so each of the ten combinations has its own
        // name.
        return std::string(std::get<0>(i.param) == graph::Adapter::Hercules ? "Hercules" : "Vga") +
               std::get<1>(i.param).name;
    });

// A buffer is read by the layout of the adapter in force, whatever made it.
TEST(GraphImage, ForeignBuffersAreReadByTheCurrentLayout) {
    start(graph::Adapter::Vga);
    draw(0, 0, {"F.1248.F"});
    const Bytes colour = getImage(0, 0, 7, 0);
    start(graph::Adapter::Hercules);
    graph::PutImage(0, 0, colour.data(), graph::CopyPut);
    // The low bits of F.1248.F are 1,0,1,0,0,0,0,1, and Hercules shows each 1 as F.
    EXPECT_EQ(picture(0, 0, 0, 7, 0), Picture{"F.F....F"});  // the first plane is the picture

    draw(0, 1, {"FFFF...."});
    Bytes mono(graph::ImageSize(0, 1, 7, 1) + 1, 0);  // 7 bytes, one more for the colour layout
    graph::GetImage(0, 1, 7, 1, mono.data());
    start(graph::Adapter::Vga);
    graph::PutImage(0, 0, mono.data(), graph::CopyPut);
    // The mono row is read as plane 0 and the zero bytes after it as planes 1 to 3, so white comes
    // back as colour 1.
    EXPECT_EQ(picture(0, 0, 0, 7, 0), Picture{"1111...."});
    graph::setInstalledAdapter(graph::Adapter::Vga);
}

// PutImage reads only the header and the pixel rows the header describes: a
// buffer whose last row ends at an unmapped page puts without a fault.
TEST_P(EachAdapter, PutImageReadsNoFurtherThanThePixelData) {
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* area = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    auto* base = static_cast<uint8_t*>(area);
    // Protection works on whole pages, so the second page is closed and any read beyond the first
    // one faults.
    ASSERT_EQ(mprotect(base + pageSize, pageSize, PROT_NONE), 0);

    fillScreen(9);
    const Bytes image = getImage(3, 4, 22, 9);  // 20 x 6
    // Twenty pixels need 3 bytes per plane row, so the data is 76 bytes on Vga and 22 on Hercules.
    // The two spare bytes are left out.
    const std::size_t data = 4 + 6 * static_cast<std::size_t>(mono() ? 1 : 4) * 3;
    ASSERT_EQ(image.size(), data + 2);
    // Placed so that the last pixel byte is the last readable byte.
    uint8_t* at = base + pageSize - data;
    std::memcpy(at, image.data(), data);
    graph::ClearViewPort();
    for (uint16_t mode : {graph::CopyPut, graph::NotPut}) graph::PutImage(10, 10, at, mode);
    EXPECT_EQ(graph::pagePixel(0, 10, 10), mono() ? 0 : 6);  // the inverted put last: 15 - 9
    munmap(area, 2 * pageSize);
}
