// The graphics library stand-in: two display pages in memory, a viewport with
// clipping, colours, lines, rectangles, bars, filled polygons, pixels and
// image save / put.  It knows nothing of windows; a host shows the visible
// page (see visibleScreen below).
//
// Coordinates are inclusive and relative to the viewport; every operation,
// image save and put included, is offset and clipped by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace graph {

// Driver and mode numbers as the program knows them.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t EGA = 3;
inline constexpr int16_t HercMono = 7;
inline constexpr int16_t VGA = 9;
inline constexpr int16_t HercMonoHi = 0;
inline constexpr int16_t VGAMed = 1;  // 640 x 350, 16 colours, two pages

inline constexpr uint16_t EmptyFill = 0;  // fills in colour 0
inline constexpr uint16_t SolidFill = 1;  // any other pattern fills solid too
inline constexpr uint16_t CopyPut = 0;
inline constexpr uint16_t XorPut = 1;
inline constexpr uint16_t OrPut = 2;
inline constexpr uint16_t AndPut = 3;
inline constexpr uint16_t NotPut = 4;

// GraphResult codes.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grInvalidMode = -10;
inline constexpr int16_t grError = -11;

inline constexpr int MaxScreenWidth = 720;
inline constexpr int MaxScreenHeight = 350;
inline constexpr int PageCount = 2;

struct PointType {
    int16_t x;
    int16_t y;
};

// What adapter DetectGraph reports (set once by the platform from its settings).
enum class Adapter : uint8_t { Vga, Hercules };
void setInstalledAdapter(Adapter adapter);

int16_t RegisterBGIdriver(int16_t driver);
void DetectGraph(int16_t& driver, int16_t& mode);
void InitGraph(int16_t& driver, int16_t& mode, const char* driverPath);
void CloseGraph();
int16_t GraphResult();

int16_t GetMaxX();
int16_t GetMaxY();

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void ClearViewPort();
void SetActivePage(uint16_t page);
void SetVisualPage(uint16_t page);

inline void SetColor(uint16_t colour);
inline uint16_t GetColor();
void SetBkColor(uint16_t colour);
uint16_t GetBkColor();
void SetFillStyle(uint16_t pattern, uint16_t colour);

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillPoly(uint16_t numPoints, const PointType* points);
inline void PutPixel(int16_t x, int16_t y, uint16_t colour);
// PutPixel over columns x1..x2 of row y (nothing when x2 < x1), in one go.
inline void PutRow(int16_t x1, int16_t x2, int16_t y, uint16_t colour);
// A small picture in one colour: rows of words of 8 byte masks, the pixel
// under each 0xFF byte of a word put, the rest left, from (x, y) on.  Puts
// nothing and answers false unless the whole rectangle lies inside the
// clipping area (draw it some other way then).
inline bool PutMasked(int16_t x, int16_t y, int rows, int words, const uint64_t* masks, uint16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap);
void PutImage(int16_t x, int16_t y, const void* bitmap, uint16_t mode);

// ---- for hosts and tests: the visible page as colour numbers -------------

struct ScreenView {
    bool graphicsOn;        // false in text mode (before InitGraph, after CloseGraph)
    bool monochrome;        // Hercules: colour numbers are 0 or 15 only
    int width;              // 640 or 720
    int height;             // 350 or 348
    const uint8_t* pixels;  // width x height colour numbers, row after row
    uint8_t background;     // palette colour shown for colour number 0
    uint64_t generation;    // changes whenever the visible picture may have changed
};
ScreenView visibleScreen();

// Colour number of a pixel on a page, in screen coordinates (no viewport).
uint8_t pagePixel(int page, int x, int y);

// RGB of the default 16-colour palette.
struct Rgb {
    uint8_t r, g, b;
};
Rgb paletteColour(uint8_t colour);

// ---- the library's state, for the calls made inline below ----------------

namespace detail {

struct Rect {
    int x1, y1, x2, y2;
};

// A pixel of a page: a colour number of a type of its own, so that the
// compiler knows a pixel stored changes none of the state below and keeps
// that in registers along a run of pixels.  The library and hosts read and
// write the pages as bytes.
enum class Pixel : uint8_t {};

struct State {
    Adapter installed = Adapter::Vga;
    bool on = false;
    bool mono = false;
    int width = 640;
    int height = 350;
    int active = 0;
    int visual = 0;
    Rect view{0, 0, 639, 349};  // screen coordinates
    bool clip = true;
    uint16_t colour = 15;
    uint16_t fillPattern = SolidFill;
    uint16_t fillColour = 15;
    uint16_t background = 0;
    int16_t result = grOk;
    uint64_t generation = 0;
    // Drawing on the visible page marks it here; the generation moves on
    // when the page is next looked at (a store a pixel, not a count).
    bool visibleDrawn = false;
    // What PutPixel reads, worked out from the fields above by every call
    // that changes them: the active page's pixel at the viewport's origin
    // (none while graphics are off), the clipping area from there, the
    // colour number each of the 16 is stored as, and whether the active page
    // is the visible one.
    Pixel* origin = nullptr;
    int clipLeft = 0, clipTop = 0;
    unsigned clipWidth = 0, clipHeight = 0;  // less one
    uint8_t inks[16] = {};
    bool drawsVisible = true;
};

extern State state;
extern Pixel pageMemory[PageCount][MaxScreenWidth * MaxScreenHeight];

}  // namespace detail

// The text renderer draws its glyphs a pixel at a time: these are inline.
inline void SetColor(uint16_t colour) { detail::state.colour = colour; }
inline uint16_t GetColor() { return detail::state.colour; }

inline void PutPixel(int16_t x, int16_t y, uint16_t colour) {
    detail::State& s = detail::state;
    if (s.origin == nullptr || static_cast<unsigned>(x - s.clipLeft) > s.clipWidth ||
        static_cast<unsigned>(y - s.clipTop) > s.clipHeight)
        return;
    s.origin[static_cast<std::ptrdiff_t>(y) * s.width + x] = static_cast<detail::Pixel>(s.inks[colour & 15u]);
    if (s.drawsVisible) s.visibleDrawn = true;
}

inline void PutRow(int16_t x1, int16_t x2, int16_t y, uint16_t colour) {
    detail::State& s = detail::state;
    if (s.origin == nullptr || static_cast<unsigned>(y - s.clipTop) > s.clipHeight) return;
    const int right = s.clipLeft + static_cast<int>(s.clipWidth);
    const int from = x1 > s.clipLeft ? x1 : s.clipLeft;
    const int to = x2 < right ? x2 : right;
    if (from > to) return;
    detail::Pixel* row = s.origin + static_cast<std::ptrdiff_t>(y) * s.width;
    const auto ink = static_cast<detail::Pixel>(s.inks[colour & 15u]);
    for (int x = from; x <= to; ++x) row[x] = ink;
    if (s.drawsVisible) s.visibleDrawn = true;
}

inline bool PutMasked(int16_t x, int16_t y, int rows, int words, const uint64_t* masks, uint16_t colour) {
    detail::State& s = detail::state;
    if (s.origin == nullptr || x < s.clipLeft || y < s.clipTop || x + 8 * words - 1 > s.clipLeft + int(s.clipWidth) ||
        y + rows - 1 > s.clipTop + int(s.clipHeight))
        return false;
    const uint64_t ink = uint64_t{s.inks[colour & 15u]} * 0x0101010101010101u;
    detail::Pixel* row = s.origin + static_cast<std::ptrdiff_t>(y) * s.width + x;
    for (int r = 0; r < rows; ++r, row += s.width) {
        for (int w = 0; w < words; ++w) {
            const uint64_t mask = *masks++;
            uint64_t pixels;
            std::memcpy(&pixels, row + 8 * w, sizeof pixels);
            pixels = (pixels & ~mask) | (ink & mask);
            std::memcpy(row + 8 * w, &pixels, sizeof pixels);
        }
    }
    if (s.drawsVisible && rows > 0) s.visibleDrawn = true;
    return true;
}

}  // namespace graph
