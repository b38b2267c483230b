// The graphics library stand-in.  The pages are plain arrays of colour
// numbers, one byte a pixel, row after row with the screen's width as the
// stride, so that every operation is a straight loop over memory and a host
// can show a page as it is.

#include "graph.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace graph {

detail::State detail::state;
alignas(4096) detail::Pixel detail::pageMemory[PageCount][MaxScreenWidth * MaxScreenHeight];

namespace {

using detail::pageMemory;
using detail::Rect;
detail::State& s = detail::state;

// What a colour number becomes in the pixel memory: the monochrome adapter
// knows only black and white, and stores white as 15.
uint8_t ink(unsigned colour) {
    // SetColor and SetFillStyle keep the full number and the cut to four bits happens here: 17
    // draws as 1, and 16 as 0, which is black on either adapter.
    auto c = static_cast<uint8_t>(colour & 15u);
    if (s.mono && c != 0) c = 15;
    return c;
}

uint8_t fillInk() { return s.fillPattern == EmptyFill ? 0 : ink(s.fillColour); }

uint8_t* pageBytes(int page) { return reinterpret_cast<uint8_t*>(pageMemory[page]); }

// Blanks the part of each page the mode uses.  The memory is asked for in one
// go first: left to fault in as it is cleared, the first start would trap
// into the kernel once for each of the hundred-odd memory pages.
void blankPages(std::size_t bytes) {
    for (int page = 0; page < PageCount; ++page) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        constexpr std::size_t Granule = 4096;
        uint8_t* const first = pageBytes(page);
        const std::size_t before = reinterpret_cast<std::uintptr_t>(first) & (Granule - 1);
        const std::size_t length = (before + bytes + Granule - 1) & ~(Granule - 1);
        // Only a speed-up: an older kernel refuses it and the clear below faults the memory in.
        (void)madvise(first - before, length, MADV_POPULATE_WRITE);
#endif
        std::memset(pageBytes(page), 0, bytes);
    }
}

uint8_t* activeRow(int y) { return pageBytes(s.active) + static_cast<std::ptrdiff_t>(y) * s.width; }

// Where drawing may land, in screen coordinates.
Rect clipRect() {
    // With clipping off the viewport still moves the origin, but drawing may run over its edges as
    // far as the screen's.
    if (s.clip) return s.view;
    return {0, 0, s.width - 1, s.height - 1};
}

// The visible picture may have changed.
void touched() {
    if (s.active == s.visual) s.visibleDrawn = true;
}

// PutPixel's view of the state, after a change to it.
void refreshPixelWay() {
    s.drawsVisible = s.active == s.visual;
    for (unsigned c = 0; c < 16; ++c) s.inks[c] = ink(c);
    if (!s.on) {
        s.origin = nullptr;
        return;
    }
    s.origin = pageMemory[s.active] + static_cast<std::ptrdiff_t>(s.view.y1) * s.width + s.view.x1;
    const Rect r = clipRect();
    s.clipLeft = r.x1 - s.view.x1;
    s.clipTop = r.y1 - s.view.y1;
    s.clipWidth = static_cast<unsigned>(r.x2 - r.x1);
    s.clipHeight = static_cast<unsigned>(r.y2 - r.y1);
}

// Fills the screen rectangle, already ordered, cut to r.
void fillRect(int x1, int y1, int x2, int y2, uint8_t c, const Rect& r) {
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
    x2 = std::min(x2, r.x2);
    y2 = std::min(y2, r.y2);
    if (x1 > x2 || y1 > y2) return;
    const auto n = static_cast<std::size_t>(x2 - x1 + 1);
    if (x1 == 0 && x2 == s.width - 1) {
        std::memset(activeRow(y1), c, n * static_cast<std::size_t>(y2 - y1 + 1));
        return;
    }
    uint8_t* row = activeRow(y1) + x1;
    const auto stride = static_cast<std::ptrdiff_t>(s.width);
    if (n == 1) {
        // A vertical line: one byte a row.
        for (int y = y1; y <= y2; ++y, row += stride) *row = c;
        return;
    }
    if (n <= 16) {
        // Short spans (a panel's bevel, a polygon's row) by two stores that
        // may overlap, not a call a row.
        const uint64_t eight = c * 0x0101010101010101ULL;
        for (int y = y1; y <= y2; ++y, row += stride) {
            if (n >= 8) {
                std::memcpy(row, &eight, 8);
                std::memcpy(row + n - 8, &eight, 8);
            } else if (n >= 4) {
                std::memcpy(row, &eight, 4);
                std::memcpy(row + n - 4, &eight, 4);
            } else {
                std::memcpy(row, &eight, 2);
                std::memcpy(row + n - 2, &eight, 2);
            }
        }
        return;
    }
    for (int y = y1; y <= y2; ++y, row += stride) std::memset(row, c, n);
}

// A 1-pixel line in screen coordinates, both end points drawn.  The points
// are taken in a fixed order, so a line and its reverse are the same pixels.
void drawLine(int x1, int y1, int x2, int y2, uint8_t c, const Rect& r) {
    // Drops a line that lies wholly beyond one side. A line that passes a corner outside still
    // gets through and is clipped pixel by pixel below.
    if ((x1 < r.x1 && x2 < r.x1) || (x1 > r.x2 && x2 > r.x2) || (y1 < r.y1 && y2 < r.y1) || (y1 > r.y2 && y2 > r.y2))
        return;
    if (y1 == y2) {
        fillRect(std::min(x1, x2), y1, std::max(x1, x2), y1, c, r);
        return;
    }
    if (x1 == x2) {
        fillRect(x1, std::min(y1, y2), x1, std::max(y1, y2), c, r);
        return;
    }
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    auto plot = [&](int x, int y) {
        // Clipping each pixel instead of shortening the line keeps the error term running, so the
        // visible part matches the same line drawn unclipped.
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) activeRow(y)[x] = c;
    };
    // Steps along the longer axis, so there is one pixel for each column and no gaps. Exact
    // diagonals go this way too.
    if (dx >= dy) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = y2 > y1 ? 1 : -1;
        // Integer error term, with ties staying on the current row. From (0,0) to (4,2) err starts
        // at 0, and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2). Walked from the other end,
        // the ties would fall differently, hence the swap above.
        int err = 2 * dy - dx;
        for (int x = x1, y = y1; x <= x2; ++x) {
            plot(x, y);
            if (err > 0) {
                y += step;
                err -= 2 * dx;
            }
            err += 2 * dy;
        }
    } else {
        // The same walk with the axes exchanged: one pixel for each row, and x moves when the
        // error goes above zero.
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = x2 > x1 ? 1 : -1;
        int err = 2 * dx - dy;
        for (int y = y1, x = x1; y <= y2; ++y) {
            plot(x, y);
            if (err > 0) {
                x += step;
                err -= 2 * dy;
            }
            err += 2 * dx;
        }
    }
}

// Floor of num / den for den > 0.
int64_t floorDiv(int64_t num, int64_t den) { return num >= 0 ? num / den : -((-num + den - 1) / den); }

// An edge of a polygon over the rows it covers, its crossing of the current
// row kept exactly as q + r / den (0 <= r < den) and moved on row by row
// without a division.
struct Edge {
    int first, end;  // rows [first, end)
    int64_t q, r, den;
    int64_t stepQ, stepR;  // dx / den as a whole part and a remainder
    bool before(const Edge& o) const { return q != o.q ? q < o.q : r * o.den < o.r * den; }
    void nextRow() {
        q += stepQ;
        r += stepR;
        if (r >= den) {
            r -= den;
            ++q;
        }
    }
};

// A small buffer on the stack, and on the heap for a polygon of many points.
template <class T, std::size_t N>
class Scratch {
public:
    explicit Scratch(std::size_t n) {
        if (n > N) heap_.resize(n);
    }
    T* data() { return heap_.empty() ? local_ : heap_.data(); }

private:
    T local_[N];
    std::vector<T> heap_;
};

// Fills the pixels whose centres lie inside the polygon (even-odd rule, each
// edge covering its rows half-open, lower end included).  Centres on the
// boundary are left to the outline.
void fillPolygon(const PointType* pts, std::size_t n, int ox, int oy, uint8_t c, const Rect& r) {
    int ymin = pts[0].y, ymax = pts[0].y;
    for (std::size_t i = 0; i < n; ++i) {
        ymin = std::min<int>(ymin, pts[i].y);
        ymax = std::max<int>(ymax, pts[i].y);
    }
    ymin = std::max(ymin + oy, r.y1) - oy;
    ymax = std::min(ymax + oy, r.y2) - oy;
    if (ymin > ymax) return;
    Scratch<Edge, 16> edgeStore(n);
    Scratch<Edge*, 16> crossingStore(n);
    Edge* edges = edgeStore.data();
    Edge** xs = crossingStore.data();
    std::size_t edgeCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int xa = pts[i].x, ya = pts[i].y;
        int xb = pts[(i + 1) % n].x, yb = pts[(i + 1) % n].y;
        if (ya == yb) continue;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int first = std::max(ya, ymin), end = std::min(yb, ymax + 1);
        if (first >= end) continue;
        Edge& e = edges[edgeCount++];
        e.first = first;
        e.end = end;
        e.den = yb - ya;
        const int64_t num = int64_t{xa} * e.den + int64_t{first - ya} * (xb - xa);
        e.q = floorDiv(num, e.den);
        e.r = num - e.q * e.den;
        e.stepQ = floorDiv(xb - xa, e.den);
        e.stepR = (xb - xa) - e.stepQ * e.den;
    }
    // The edges by their first row; those the current row crosses, in the
    // order of their crossings.
    std::sort(edges, edges + edgeCount, [](const Edge& a, const Edge& b) { return a.first < b.first; });
    std::size_t waiting = 0, count = 0;
    for (int y = ymin; y <= ymax; ++y) {
        while (waiting < edgeCount && edges[waiting].first == y) xs[count++] = &edges[waiting++];
        // By insertion: the order changes little from one row to the next.
        for (std::size_t i = 1; i < count; ++i) {
            Edge* e = xs[i];
            std::size_t j = i;
            for (; j > 0 && e->before(*xs[j - 1]); --j) xs[j] = xs[j - 1];
            xs[j] = e;
        }
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            const int64_t left = xs[i]->q + (xs[i]->r != 0 ? 1 : 0) + ox;
            const int64_t right = xs[i + 1]->q + ox;
            if (left > r.x2 || right < r.x1 || left > right) continue;
            fillRect(static_cast<int>(left), y + oy, static_cast<int>(right), y + oy, c, r);
        }
        // On to the next row: edges that end here leave.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (y + 1 >= xs[i]->end) continue;
            xs[i]->nextRow();
            xs[kept++] = xs[i];
        }
        count = kept;
    }
}

// Eight pixels a byte of an image row, the leftmost in its top bit: spread[b]
// holds them as eight bytes of 0 or 1 in screen order (little-endian).
constexpr auto spreadBits = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k) t[b] |= static_cast<uint64_t>((b >> (7 - k)) & 1u) << (8 * k);
    return t;
}();

// The other way: bit 0 of each of eight bytes, the first to the top bit.
uint8_t gatherBits(uint64_t ones) { return static_cast<uint8_t>((ones * 0x8040201008040201ULL) >> 56); }

constexpr uint64_t EachByte = 0x0101010101010101ULL;

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Writing byte by byte fixes the header as low byte first, whatever the host's byte order.
void putByte(uint8_t* p, std::size_t at, uint32_t v) { p[at] = static_cast<uint8_t>(v & 0xFFu); }

// Bit planes in a saved image: one bit a pixel in monochrome, four for 16 colours.
int planes() { return s.mono ? 1 : 4; }

}  // namespace

// Affects what DetectGraph reports from now on; a mode already running is not changed.
void setInstalledAdapter(Adapter adapter) { s.installed = adapter; }

int16_t RegisterBGIdriver(int16_t driver) { return driver; }

void DetectGraph(int16_t& driver, int16_t& mode) {
    if (s.installed == Adapter::Hercules) {
        driver = HercMono;
        mode = HercMonoHi;
    } else {
        driver = VGA;
        mode = VGAMed;
    }
}

void InitGraph(int16_t& driver, int16_t& mode, const char* driverPath) {
    (void)driverPath;  // the drivers are built in
    if (driver == Detect) DetectGraph(driver, mode);
    bool mono;
    if (driver == HercMono && mode == HercMonoHi) {
        mono = true;
    } else if ((driver == VGA || driver == EGA) && mode == VGAMed) {
        mono = false;
    } else {
        s.result = grInvalidMode;
        return;
    }
    s.mono = mono;
    s.width = mono ? 720 : 640;
    s.height = mono ? 348 : 350;
    blankPages(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
    s.active = s.visual = 0;
    s.view = {0, 0, s.width - 1, s.height - 1};
    s.clip = true;
    s.colour = mono ? 1 : 15;
    s.fillPattern = SolidFill;
    s.fillColour = s.colour;
    s.background = 0;
    s.on = true;
    s.result = grOk;
    ++s.generation;
    refreshPixelWay();
}

void CloseGraph() {
    s.on = false;
    ++s.generation;
    refreshPixelWay();
}

int16_t GraphResult() {
    // Reading clears the code: after a failed SetViewPort the first call returns grError and the
    // second grOk. Keep the value if it is needed twice.
    const int16_t r = s.result;
    s.result = grOk;
    return r;
}

int16_t GetMaxX() { return static_cast<int16_t>(s.width - 1); }
int16_t GetMaxY() { return static_cast<int16_t>(s.height - 1); }

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 >= s.width || y2 >= s.height || x1 > x2 || y1 > y2) {
        s.result = grError;
        return;
    }
    s.view = {x1, y1, x2, y2};
    s.clip = clip;
    refreshPixelWay();
}

void ClearViewPort() {
    if (!s.on) return;
    // Uses the viewport itself, not clipRect, so the clearing stays inside it even with clipping
    // off.
    fillRect(s.view.x1, s.view.y1, s.view.x2, s.view.y2, 0, s.view);
    touched();
}

void SetActivePage(uint16_t page) {
    if (page >= PageCount) return;
    s.active = page;
    refreshPixelWay();
}

void SetVisualPage(uint16_t page) {
    if (page >= PageCount) return;
    s.visual = page;
    ++s.generation;
    refreshPixelWay();
}

void SetBkColor(uint16_t colour) {
    // No pixel changes; the number is handed to the host, which shows it in place of colour 0.
    s.background = colour & 15u;
    ++s.generation;
}
uint16_t GetBkColor() { return s.background; }

void SetFillStyle(uint16_t pattern, uint16_t colour) {
    s.fillPattern = pattern;
    s.fillColour = colour;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!s.on) return;
    const int ox = s.view.x1, oy = s.view.y1;
    drawLine(x1 + ox, y1 + oy, x2 + ox, y2 + oy, ink(s.colour), clipRect());
    touched();
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!s.on) return;
    const int ox = s.view.x1, oy = s.view.y1;
    const int l = x1 + ox, t = y1 + oy, rt = x2 + ox, b = y2 + oy;
    const uint8_t c = ink(s.colour);
    const Rect r = clipRect();
    // The corners may come in any order, since drawLine sorts the ends of straight lines.
    drawLine(l, t, rt, t, c, r);
    drawLine(l, b, rt, b, c, r);
    drawLine(l, t, l, b, c, r);
    drawLine(rt, t, rt, b, c, r);
    touched();
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!s.on) return;
    const int ox = s.view.x1, oy = s.view.y1;
    // The corners are sorted first because fillRect takes a reversed pair for an empty area.
    fillRect(std::min(x1, x2) + ox, std::min(y1, y2) + oy, std::max(x1, x2) + ox, std::max(y1, y2) + oy, fillInk(),
             clipRect());
    touched();
}

void FillPoly(uint16_t numPoints, const PointType* points) {
    if (!s.on || numPoints == 0 || points == nullptr) return;
    const int ox = s.view.x1, oy = s.view.y1;
    const Rect r = clipRect();
    fillPolygon(points, numPoints, ox, oy, fillInk(), r);
    const uint8_t c = ink(s.colour);
    for (std::size_t i = 0; i < numPoints; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[(i + 1) % numPoints];
        drawLine(a.x + ox, a.y + oy, b.x + ox, b.y + oy, c, r);
    }
    touched();
}

uint16_t GetPixel(int16_t x, int16_t y) {
    if (!s.on) return 0;
    const int sx = x + s.view.x1, sy = y + s.view.y1;
    const Rect r = clipRect();
    if (sx < r.x1 || sx > r.x2 || sy < r.y1 || sy > r.y2) return 0;
    return activeRow(sy)[sx];
}

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const auto w = static_cast<uint32_t>(std::abs(x2 - x1) + 1);
    const auto h = static_cast<uint32_t>(std::abs(y2 - y1) + 1);
    // Four header bytes, two spare bytes at the end, and each plane row rounded up to whole bytes.
    // A 10 x 2 image takes 6 + 2 * 4 * 2 = 22 bytes in colour and 10 in monochrome.
    return 6 + h * static_cast<uint32_t>(planes()) * ((w + 7) / 8);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap) {
    auto* out = static_cast<uint8_t*>(bitmap);
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    const auto w = static_cast<uint32_t>(std::abs(x2 - x1) + 1);
    const auto h = static_cast<uint32_t>(std::abs(y2 - y1) + 1);
    const std::size_t bpr = (w + 7) / 8;
    const std::size_t np = static_cast<std::size_t>(planes());
    std::memset(out, 0, ImageSize(x1, y1, x2, y2));
    putByte(out, 0, w - 1);
    putByte(out, 1, (w - 1) >> 8);
    putByte(out, 2, h - 1);
    putByte(out, 3, (h - 1) >> 8);
    if (!s.on) return;
    // Pixels outside the clipping area stay 0 in the buffer.
    const Rect r = clipRect();
    const int sx = l + s.view.x1, sy = t + s.view.y1;
    const int rowFirst = std::max(0, r.y1 - sy), rowLast = std::min(static_cast<int>(h) - 1, r.y2 - sy);
    const int colFirst = std::max(0, r.x1 - sx), colLast = std::min(static_cast<int>(w) - 1, r.x2 - sx);
    for (int row = rowFirst; row <= rowLast; ++row) {
        const uint8_t* src = activeRow(sy + row);
        uint8_t* dst = out + 4 + static_cast<std::size_t>(row) * np * bpr;
        auto one = [&](int i) {
            const uint8_t c = src[sx + i];
            const auto bit = static_cast<uint8_t>(0x80u >> (i & 7));
            const auto byte = static_cast<std::size_t>(i >> 3);
            if (s.mono) {
                if (c != 0) dst[byte] |= bit;
            } else {
                for (std::size_t p = 0; p < 4; ++p)
                    if (c & (1u << p)) dst[p * bpr + byte] |= bit;
            }
        };
        int i = colFirst;
        for (; i <= colLast && (i & 7) != 0; ++i) one(i);
        // Whole bytes of the image row, eight pixels at once.
        for (; i + 7 <= colLast; i += 8) {
            const uint64_t eight = load8(src + sx + i);
            const auto byte = static_cast<std::size_t>(i >> 3);
            if (s.mono) {
                // Each byte's top bit set when the byte is not 0.
                const uint64_t low7 = eight & (0x7F * EachByte);
                dst[byte] = gatherBits((((low7 + 0x7F * EachByte) | eight) >> 7) & EachByte);
            } else {
                for (std::size_t p = 0; p < 4; ++p) dst[p * bpr + byte] = gatherBits((eight >> p) & EachByte);
            }
        }
        for (; i <= colLast; ++i) one(i);
    }
}

void PutImage(int16_t x, int16_t y, const void* bitmap, uint16_t mode) {
    if (!s.on || bitmap == nullptr) return;
    const auto* in = static_cast<const uint8_t*>(bitmap);
    const uint32_t w = (in[0] | static_cast<uint32_t>(in[1]) << 8) + 1;
    const uint32_t h = (in[2] | static_cast<uint32_t>(in[3]) << 8) + 1;
    const std::size_t bpr = (w + 7) / 8;
    const std::size_t np = static_cast<std::size_t>(planes());
    const Rect r = clipRect();
    const int64_t sx = int64_t{x} + s.view.x1, sy = int64_t{y} + s.view.y1;
    const int64_t rowFirst = std::max<int64_t>(0, r.y1 - sy), rowLast = std::min<int64_t>(h - 1, r.y2 - sy);
    const int64_t colFirst = std::max<int64_t>(0, r.x1 - sx), colLast = std::min<int64_t>(w - 1, r.x2 - sx);
    for (int64_t row = rowFirst; row <= rowLast; ++row) {
        const uint8_t* src = in + 4 + static_cast<std::size_t>(row) * np * bpr;
        uint8_t* dst = activeRow(static_cast<int>(sy + row));
        auto one = [&](int64_t i) {
            const auto byte = static_cast<std::size_t>(i >> 3);
            const unsigned shift = 7u - static_cast<unsigned>(i & 7);
            unsigned c;
            if (s.mono) {
                c = ((src[byte] >> shift) & 1u) != 0 ? 15u : 0u;
            } else {
                c = 0;
                for (std::size_t p = 0; p < 4; ++p) c |= ((src[p * bpr + byte] >> shift) & 1u) << p;
            }
            uint8_t& d = dst[sx + i];
            switch (mode) {
                case XorPut: c ^= d; break;
                case OrPut: c |= d; break;
                case AndPut: c &= d; break;
                case NotPut: c ^= 15u; break;
                default: break;  // CopyPut, and what the library does not know
            }
            d = static_cast<uint8_t>(c);
        };
        int64_t i = colFirst;
        for (; i <= colLast && (i & 7) != 0; ++i) one(i);
        // Whole bytes of the image row, eight pixels at once.
        for (; i + 7 <= colLast; i += 8) {
            const auto byte = static_cast<std::size_t>(i >> 3);
            uint64_t c = s.mono ? spreadBits[src[byte]] * 15
                                : spreadBits[src[byte]] | spreadBits[src[bpr + byte]] << 1 |
                                      spreadBits[src[2 * bpr + byte]] << 2 | spreadBits[src[3 * bpr + byte]] << 3;
            uint8_t* d = dst + sx + i;
            switch (mode) {
                case XorPut: c ^= load8(d); break;
                case OrPut: c |= load8(d); break;
                case AndPut: c &= load8(d); break;
                case NotPut: c ^= 15 * EachByte; break;
                default: break;
            }
            store8(d, c);
        }
        for (; i <= colLast; ++i) one(i);
    }
    touched();
}

ScreenView visibleScreen() {
    if (s.visibleDrawn) {
        ++s.generation;
        s.visibleDrawn = false;
    }
    return {
        s.on,        s.mono, s.width, s.height, pageBytes(s.visual), static_cast<uint8_t>(s.mono ? 0 : s.background),
        s.generation};
}

uint8_t pagePixel(int page, int x, int y) {
    if (page < 0 || page >= PageCount || x < 0 || x >= s.width || y < 0 || y >= s.height) return 0;
    return pageBytes(
        page)[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
}

Rgb paletteColour(uint8_t colour) {
    static constexpr Rgb palette[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    return palette[colour & 15u];
}

}  // namespace graph
