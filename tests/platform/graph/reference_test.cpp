// The drawing primitives against a plain rendering of what each one draws,
// a pixel at a time, over random shapes, viewports and colours: the same
// pixels on both adapters, clipped or not, whatever the coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph.h"
#include "graph_testing.h"

namespace {

using graph_testing::s16;

// A page drawn the plain way: every pixel tested against the clipping area.
struct PlainPage {
    int width, height;
    bool mono;
    // The viewport's corners in screen coordinates, both ends inclusive. They start as the whole
    // page, hence the last column w - 1 and the last row h - 1.
    int vx1 = 0, vy1 = 0, vx2, vy2;
    bool clip = true;
    std::vector<uint8_t> pixels;

    PlainPage(int w, int h, bool m)
        : width(w), height(h), mono(m), vx2(w - 1), vy2(h - 1), pixels(static_cast<std::size_t>(w * h)) {}

    // Keeps the low four bits of a colour; on the monochrome adapter whatever is not 0 becomes 15,
    // so colour 18 gives 2 in colour and 15 in monochrome.
    uint8_t ink(unsigned colour) const {
        auto c = static_cast<uint8_t>(colour & 15u);
        return mono && c != 0 ? uint8_t{15} : c;
    }
    // A pixel in screen coordinates.
    void plot(int x, int y, uint8_t c) {
        // With clipping off the page's own bounds still hold, so the index below stays within
        // pixels. With clipping on only the viewport is tested, so the viewport itself must lie on
        // the page.
        const bool inside =
            clip ? x >= vx1 && x <= vx2 && y >= vy1 && y <= vy2 : x >= 0 && x < width && y >= 0 && y < height;
        if (inside) pixels[static_cast<std::size_t>(y * width + x)] = c;
    }
    // Bresenham from the end with the smaller major coordinate.
    void line(int x1, int y1, int x2, int y2, uint8_t c) {
        // The ends come in viewport coordinates and plot takes screen ones, so the origin is added
        // once, here.
        x1 += vx1, x2 += vx1, y1 += vy1, y2 += vy1;
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        if (dx >= dy) {
            // Both coordinates swap together, so a line is the same whichever end is named first.
            // Without this, ties would round differently: (0,0) to (4,2) takes rows 0,0,1,1,2, but
            // walked from the far end it would take 0,1,1,2,2.
            if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
            // The sign of err says whether the next column needs a step in y. For (0,0) to (4,2)
            // it starts at 0, is 4 at x = 1, where y steps after the plot, and is back to 0 at x =
            // 2. An exact tie gives 0 and does not step.
            int err = 2 * dy - dx;
            for (int x = x1, y = y1; x <= x2; ++x) {
                plot(x, y, c);
                // The comma keeps both changes under the if. On a flat line err never rises above
                // 0, so the -1 chosen for equal rows is not applied.
                if (err > 0) y += y2 > y1 ? 1 : -1, err -= 2 * dx;
                err += 2 * dy;
            }
        } else {
            if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
            int err = 2 * dx - dy;
            for (int y = y1, x = x1; y <= y2; ++y) {
                plot(x, y, c);
                if (err > 0) x += x2 > x1 ? 1 : -1, err -= 2 * dy;
                err += 2 * dx;
            }
        }
    }
    // The corners may come in either order. The loops are cut to the screen, since corners near
    // -32000 and 32000 would otherwise visit billions of pixels; the upper limits reach one past
    // the last row and column, and plot drops those.
    void bar(int x1, int y1, int x2, int y2, uint8_t c) {
        // Only what may be on the screen.
        for (int y = std::max(std::min(y1, y2), -vy1); y <= std::min(std::max(y1, y2), height - vy1); ++y)
            for (int x = std::max(std::min(x1, x2), -vx1); x <= std::min(std::max(x1, x2), width - vx1); ++x)
                plot(x + vx1, y + vy1, c);
    }
    // The pixels whose centres an even number of edges lie left of, on the
    // row's crossings taken exactly; then the outline.
    void polygon(const std::vector<graph::PointType>& pts, uint8_t fill, uint8_t outline) {
        const std::size_t n = pts.size();
        // Rows off the screen draw nothing.
        for (int y = -vy1; y < height - vy1; ++y) {
            // The row's crossings as fractions, numerator then denominator, so that nothing is
            // rounded before the sort. The edge (0,0) to (3,2) crosses row 1 at 3/2.
            std::vector<std::pair<int64_t, int64_t>> exact;
            for (std::size_t i = 0; i < n; ++i) {
                int xa = pts[i].x, ya = pts[i].y, xb = pts[(i + 1) % n].x, yb = pts[(i + 1) % n].y;
                // A level edge has no single crossing and would give a denominator of 0; the
                // outline draws it.
                if (ya == yb) continue;
                // With the upper end first the denominator yb - ya is positive, which the
                // comparison in the sort depends on.
                if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
                // The upper end counts and the lower one does not, so a corner where one edge ends
                // and the next goes on is counted once, and each row gets an even number of
                // crossings.
                if (y < ya || y >= yb) continue;
                // 64 bits are needed: with coordinates up to 32000 either way, the second product
                // alone can reach 64000 * 64000, beyond 32 bits.
                exact.push_back({int64_t{xa} * (yb - ya) + int64_t{y - ya} * (xb - xa), yb - ya});
            }
            // Compares a/b with c/d by cross-multiplying, which holds only because the
            // denominators are positive.
            std::sort(exact.begin(), exact.end(),
                      [](const auto& a, const auto& b) { return a.first * b.second < b.first * a.second; });
            // Crossings pair up as entry and exit of the shape. Writing i + 1 < size() also copes
            // with a row without crossings, where size() - 1 would wrap round.
            for (std::size_t i = 0; i + 1 < exact.size(); i += 2) {
                // ceil of the left crossing, floor of the right one
                const auto [ln, ld] = exact[i];
                const auto [rn, rd] = exact[i + 1];
                // Division truncates towards zero, so only a positive remainder needs the extra 1:
                // 7/2 gives 3 and becomes 4, while -7/2 gives -3, already the ceiling.
                int64_t left = ln / ld + ((ln % ld != 0 && ln > 0) ? 1 : 0);
                // The mirror case: -7/2 gives -3 and must become -4. A span from 6/5 to 9/5 gets
                // left 2 and right 1, so it fills nothing.
                int64_t right = rn / rd - ((rn % rd != 0 && rn < 0) ? 1 : 0);
                for (int64_t x = std::max<int64_t>(left, -1 - vx1); x <= std::min<int64_t>(right, width - vx1); ++x)
                    plot(static_cast<int>(x) + vx1, y + vy1, fill);
            }
        }
        // Drawn after the fill so that it lies on top. The modulo joins the last corner to the
        // first, and the lowest row, left out by the half-open edge test, comes from here.
        for (std::size_t i = 0; i < n; ++i) line(pts[i].x, pts[i].y, pts[(i + 1) % n].x, pts[(i + 1) % n].y, outline);
    }
};

// An image of the page the plain way: four planes a row (one on the
// monochrome adapter), the leftmost pixel in a byte's top bit, 0 outside
// the clipping area.
std::vector<uint8_t> plainImage(const PlainPage& page, int x1, int y1, int x2, int y2) {
    const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1, planes = page.mono ? 1 : 4;
    const auto bpr = static_cast<std::size_t>((w + 7) / 8);
    // Four header bytes, the rows, and two bytes at the end that stay 0. An image of 10 x 3 in
    // colour takes 2 bytes a plane row, so 6 + 3 * 4 * 2 = 30.
    std::vector<uint8_t> out(6 + static_cast<std::size_t>(h * planes) * bpr);
    // The header holds width and height less one, low byte first.
    out[0] = static_cast<uint8_t>((w - 1) & 0xFF), out[1] = static_cast<uint8_t>((w - 1) >> 8);
    out[2] = static_cast<uint8_t>((h - 1) & 0xFF), out[3] = static_cast<uint8_t>((h - 1) >> 8);
    for (int row = 0; row < h; ++row)
        for (int i = 0; i < w; ++i) {
            const int x = std::min(x1, x2) + i + page.vx1, y = std::min(y1, y2) + row + page.vy1;
            const bool inside = page.clip ? x >= page.vx1 && x <= page.vx2 && y >= page.vy1 && y <= page.vy2
                                          : x >= 0 && x < page.width && y >= 0 && y < page.height;
            // The bits are already 0, and with clipping off the index below would leave the page.
            if (!inside) continue;
            const uint8_t c = page.pixels[static_cast<std::size_t>(y * page.width + x)];
            // Plane p takes bit p of the colour, plane 0 first: colour 5 sets planes 0 and 2. The
            // single monochrome plane takes a bit for whatever is not 0.
            for (int p = 0; p < planes; ++p)
                if (page.mono ? c != 0 : (c >> p & 1) != 0)
                    out[4 + static_cast<std::size_t>(row * planes + p) * bpr + static_cast<std::size_t>(i / 8)] |=
                        static_cast<uint8_t>(0x80 >> (i % 8));
        }
    return out;
}

// The image put the plain way, a pixel at a time by the mode.
void plainPut(PlainPage& page, int x, int y, const std::vector<uint8_t>& image, uint16_t mode) {
    const int w = (image[0] | image[1] << 8) + 1, h = (image[2] | image[3] << 8) + 1, planes = page.mono ? 1 : 4;
    const auto bpr = static_cast<std::size_t>((w + 7) / 8);
    for (int row = 0; row < h; ++row)
        for (int i = 0; i < w; ++i) {
            unsigned c = 0;
            // Gathers the colour again from one bit in each plane; pixel 10 of a row is in byte 1,
            // shifted down by 5.
            for (int p = 0; p < planes; ++p)
                c |=
                    static_cast<unsigned>(
                        image[4 + static_cast<std::size_t>(row * planes + p) * bpr + static_cast<std::size_t>(i / 8)] >>
                            (7 - i % 8) &
                        1)
                    << p;
            // Widened to 15 before the modes apply, so that inverting swaps 0 and 15 and the page
            // keeps to those two values.
            if (page.mono) c = c != 0 ? 15 : 0;
            const int px = x + i + page.vx1, py = y + row + page.vy1;
            const bool inside = page.clip ? px >= page.vx1 && px <= page.vx2 && py >= page.vy1 && py <= page.vy2
                                          : px >= 0 && px < page.width && py >= 0 && py < page.height;
            if (!inside) continue;
            uint8_t& d = page.pixels[static_cast<std::size_t>(py * page.width + px)];
            // At most one of these applies; a mode that matches none stores the image's colour
            // unchanged.
            if (mode == graph::XorPut) c ^= d;
            if (mode == graph::OrPut) c |= d;
            if (mode == graph::AndPut) c &= d;
            if (mode == graph::NotPut) c ^= 15;
            d = static_cast<uint8_t>(c);
        }
}

// A linear congruential generator whose unsigned arithmetic wraps, so a seed gives the same shapes
// on each run and platform. The low bits of such a generator repeat quickly, so below drops eight
// of them; n must be above 0.
struct Random {
    uint32_t seed;
    int below(int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    }
    // Both ends are included, and equal ends are allowed.
    int between(int a, int b) { return a + below(b - a + 1); }
    // Mostly about the screen, now and then far off it.
    int coordinate(int size) { return below(8) == 0 ? between(-32000, 32000) : between(-60, size + 60); }
};

class AgainstPlainDrawing : public graph_testing::EachAdapter {};

TEST_P(AgainstPlainDrawing, RandomShapesGiveThePlainPixels) {
    const graph::ScreenView view = graph::visibleScreen();
    // Each adapter has a fixed seed of its own, so a failing round comes back at the same number.
    Random rnd{GetParam() == graph::Adapter::Vga ? 1u : 2u};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PlainPage plain(view.width, view.height, mono());
        // The previous round's viewport is still set, so the whole screen must be selected before
        // clearing; the plain page starts at 0 as well.
        graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
        graph::ClearViewPort();
        plain.vx1 = rnd.below(3) == 0 ? 0 : rnd.between(0, view.width - 1);
        plain.vy1 = rnd.below(3) == 0 ? 0 : rnd.between(0, view.height - 1);
        // Drawn from the first corner on, so the corners are in order and on the screen, which
        // SetViewPort requires. A viewport one pixel wide can occur.
        plain.vx2 = rnd.between(plain.vx1, view.width - 1);
        plain.vy2 = rnd.between(plain.vy1, view.height - 1);
        plain.clip = rnd.below(4) != 0;
        graph::SetViewPort(s16(plain.vx1), s16(plain.vy1), s16(plain.vx2), s16(plain.vy2), plain.clip);
        const int w = view.width, h = view.height;
        for (int op = 0; op < 6; ++op) {
            const auto colour = static_cast<uint16_t>(rnd.below(16));
            const auto fillColour = static_cast<uint16_t>(rnd.below(16));
            const uint16_t pattern = rnd.below(5) == 0 ? graph::EmptyFill : graph::SolidFill;
            graph::SetColor(colour);
            graph::SetFillStyle(pattern, fillColour);
            // An empty fill paints colour 0 whatever the fill colour is.
            const uint8_t fill = pattern == graph::EmptyFill ? 0 : plain.ink(fillColour);
            const int x1 = rnd.coordinate(w), y1 = rnd.coordinate(h);
            // Repeating a coordinate a third of the time gives level and upright lines, bars one
            // pixel thin and single points.
            const int x2 = rnd.below(3) == 0 ? x1 : rnd.coordinate(w), y2 = rnd.below(3) == 0 ? y1 : rnd.coordinate(h);
            switch (rnd.below(7)) {
                case 0:
                    // The remainder keeps its sign, so -32000 becomes -500: far points come near
                    // the screen but may still be off it.
                    graph::PutPixel(s16(x1 % 700), s16(y1 % 400), colour);
                    plain.plot(x1 % 700 + plain.vx1, y1 % 400 + plain.vy1, plain.ink(colour));
                    break;
                case 1:
                    graph::Line(s16(x1), s16(y1), s16(x2), s16(y2));
                    plain.line(x1, y1, x2, y2, plain.ink(colour));
                    break;
                case 2:
                    graph::Rectangle(s16(x1), s16(y1), s16(x2), s16(y2));
                    plain.line(x1, y1, x2, y1, plain.ink(colour));
                    plain.line(x1, y2, x2, y2, plain.ink(colour));
                    plain.line(x1, y1, x1, y2, plain.ink(colour));
                    plain.line(x2, y1, x2, y2, plain.ink(colour));
                    break;
                case 3:
                    graph::Bar(s16(x1), s16(y1), s16(x2), s16(y2));
                    plain.bar(x1, y1, x2, y2, fill);
                    break;
                case 4: {
                    // Whatever the page holds, read back as the plain way packs it.
                    const int ix = rnd.between(-20, w + 20), iy = rnd.between(-20, h + 20);
                    const int iw = rnd.between(0, 90), ih = rnd.between(0, 30);
                    // Comparing whole vectors checks ImageSize too, as a wrong length makes them
                    // unequal.
                    std::vector<uint8_t> got(graph::ImageSize(s16(ix), s16(iy), s16(ix + iw), s16(iy + ih)));
                    graph::GetImage(s16(ix), s16(iy), s16(ix + iw), s16(iy + ih), got.data());
                    ASSERT_EQ(got, plainImage(plain, ix, iy, ix + iw, iy + ih)) << "image at " << ix << "," << iy;
                    break;
                }
                case 5: {
                    // Random bits put by a random mode, at a random place.
                    const int iw = rnd.between(1, 90), ih = rnd.between(1, 30), planes = mono() ? 1 : 4;
                    std::vector<uint8_t> image(6 + static_cast<std::size_t>(ih * planes * ((iw + 7) / 8)));
                    image[0] = static_cast<uint8_t>(iw - 1), image[2] = static_cast<uint8_t>(ih - 1);
                    // The unused bits at the end of each row are random as well; plainPut does not
                    // read them, so the library must ignore them too.
                    for (std::size_t b = 4; b < image.size(); ++b) image[b] = static_cast<uint8_t>(rnd.below(256));
                    const int ix = rnd.between(-100, w + 10), iy = rnd.between(-40, h + 10);
                    const auto mode = static_cast<uint16_t>(rnd.below(6));
                    graph::PutImage(s16(ix), s16(iy), image.data(), mode);
                    plainPut(plain, ix, iy, image, mode);
                    break;
                }
                default: {
                    // Panels' bevels and rectangles, concave and crossing shapes.
                    std::vector<graph::PointType> pts;
                    const int n = rnd.between(3, 24);
                    const bool far = rnd.below(4) == 0;
                    // Braces evaluate from left to right, so x is drawn before y with each
                    // compiler and the sequence stays the same.
                    for (int i = 0; i < n; ++i)
                        pts.push_back({s16(far ? rnd.coordinate(w) : rnd.between(-20, w + 20)),
                                       s16(far ? rnd.coordinate(h) : rnd.between(-20, h + 20))});
                    graph::FillPoly(static_cast<uint16_t>(pts.size()), pts.data());
                    plain.polygon(pts, fill, plain.ink(colour));
                    break;
                }
            }
        }
        // Compared once a round, after six operations drawn over one another; the assertion stops
        // at the first round that differs.
        ASSERT_EQ(graph_testing::wholePage(0), plain.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Graph, AgainstPlainDrawing, testing::Values(graph::Adapter::Vga, graph::Adapter::Hercules),
                         graph_testing::adapterName);

}  // namespace
