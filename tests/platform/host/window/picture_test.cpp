// The page as pixels and the 4:3 picture's geometry.
#include "window/picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using host::window::Box;
using host::window::changedArea;
using host::window::convertPage;
using host::window::convertRows;
using host::window::drawPicture;
using host::window::fitPicture;
using host::window::Lookup;
using host::window::prescale;
using host::window::Scale;

namespace {

// Pages of colour numbers are turned into 32-bit pixels, enlarged, fitted into a window and
// redrawn in part, and the results are compared with values worked out here or with a slower way
// to the same picture. The view made by viewOf points into the caller's vector, which must outlive
// it, and its height is the number of pixels divided by the width. Page areas are boxes in page
// pixels, while pitches count output pixels and may exceed the picture's width. Random pages come
// from fixed seeds, so a failure repeats.
graph::ScreenView viewOf(const std::vector<uint8_t>& pixels, int width, bool monochrome, uint8_t background) {
    return {true, monochrome, width, static_cast<int>(pixels.size()) / width, pixels.data(), background, 1};
}

// Expected pixels go through the program's own palette and pixel layout, so these tests check
// which colour is chosen, not its exact value.
uint32_t rgb(uint8_t colour) { return host::window::pixelOf(graph::paletteColour(colour)); }

// A page of random bytes: colour numbers and the unused high bits.
std::vector<uint8_t> randomPage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> page(static_cast<std::size_t>(width * height));
    // Keeping the low byte of each random number gives values over the whole range, well above the
    // colour numbers 0 to 15.
    for (uint8_t& p : page) p = static_cast<uint8_t>(random());
    return page;
}

struct Adapter {
    const char* name;
    int width, height;
    bool monochrome;
};
// The width of 37 is no multiple of 4, 8 or 16, which leaves a remainder for code that handles
// several pixels at once. A later test takes the first two entries by index, so their order
// matters.
const Adapter adapters[] = {{"colour", 640, 350, false}, {"monochrome", 720, 348, true}, {"odd width", 37, 5, false}};

}  // namespace

TEST(WindowPicture, ColourNumbersBecomeTheColoursShown) {
    const std::vector<uint8_t> page = {0, 1, 14, 15, 7, 0};
    // On a colour screen number 0 takes the background colour, so with background 1 the first two
    // pixels look alike. The monochrome case also passes background 1 and must ignore it.
    struct {
        const char* what;
        bool monochrome;
        uint8_t background;
        uint32_t expected[6];
    } cases[] = {
        {"colour 0 shows the background", false, 1, {rgb(1), rgb(1), rgb(14), rgb(15), rgb(7), rgb(1)}},
        {"another background", false, 4, {rgb(4), rgb(1), rgb(14), rgb(15), rgb(7), rgb(4)}},
        {"monochrome: 0 black, the rest white", true, 1, {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> out(6);
        convertPage(viewOf(page, 3, c.monochrome, c.background), out.data(), 3);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], c.expected[i]) << "pixel " << i;
    }
}

TEST(WindowPicture, EnlargesByWholeNumbersWithinThePitch) {
    const std::vector<uint8_t> page = {2, 4, 9, 0};  // 2 x 2
    const int sx = 3, sy = 2, pitch = 8;             // two spare pixels a row
    const uint32_t spare = 0xDEADBEEF;
    // The buffer is filled with a marker first, so a write into the two spare pixels at the end of
    // a row is noticed.
    std::vector<uint32_t> out(static_cast<std::size_t>(pitch * 2 * sy), spare);
    convertPage(viewOf(page, 2, false, 1), out.data(), pitch, sx, sy);
    for (int y = 0; y < 2 * sy; ++y)
        for (int x = 0; x < pitch; ++x) {
            uint32_t want = spare;
            if (x < 2 * sx) {
                // Whole-number division leads back to the source pixel: output x 4, y 3 comes from
                // column 1, row 1, index 3. That pixel is 0 and therefore shows background 1.
                uint8_t n = page[static_cast<std::size_t>(y / sy * 2 + x / sx)];
                want = rgb(n == 0 ? 1 : n);
            }
            ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + x)], want) << x << "," << y;
        }
}

TEST(WindowPicture, FourByThreeCentredAndSharp) {
    struct Page {
        int w, h;
    };
    const Page pages[] = {{640, 350}, {720, 348}};
    const int windows[][2] = {{640, 480},  {800, 600}, {1920, 1080}, {1000, 1000},
                              {1366, 768}, {321, 700}, {3840, 2160}};
    for (auto [ww, wh] : windows) {
        SCOPED_TRACE(std::to_string(ww) + "x" + std::to_string(wh));
        Box b = fitPicture(ww, wh);
        // As large as fits, 4:3 to the pixel, centred.
        EXPECT_TRUE(b.w == ww || b.h == wh);
        // Rounding one side by a pixel can shift this difference by up to 4. A window 321 wide
        // wants a height of 240.75, which no whole number meets.
        EXPECT_LE(std::abs(b.w * 3 - b.h * 4), 4);
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        // An odd number of left-over pixels cannot be split evenly, so the two margins may differ
        // by one.
        EXPECT_LE(std::abs(b.x - (ww - b.x - b.w)), 1);
        EXPECT_LE(std::abs(b.y - (wh - b.y - b.h)), 1);
        for (Page p : pages) {
            // The smallest whole numbers that reach the picture: the smooth step then
            // only shrinks, by less than one page pixel, so every row stays as sharp.
            auto s = prescale(p.w, p.h, b, 16384);
            EXPECT_GE(p.w * s.x, b.w);
            EXPECT_GE(p.h * s.y, b.h);
            // In a 1920 by 1080 window the picture is 1440 by 1080, and a 640 by 350 page needs
            // factors 3 and 4, as 1280 and 1050 fall short. A factor of 1 is exempt because the
            // page may already be larger than the picture.
            EXPECT_TRUE(s.x == 1 || p.w * (s.x - 1) < b.w);
            EXPECT_TRUE(s.y == 1 || p.h * (s.y - 1) < b.h);
        }
    }
    // The renderer's largest texture bounds the enlargement.
    auto capped = prescale(640, 350, fitPicture(3840, 2160), 2048);
    // Without the bound this picture of 2880 by 2160 would need factors 5 and 7, or 3200 by 2450
    // pixels, beyond 2048 both ways.
    EXPECT_LE(640 * capped.x, 2048);
    EXPECT_LE(350 * capped.y, 2048);
}

TEST(WindowPicture, EveryLookupGivesTheSamePixelsAtEveryScale) {
    for (const Adapter& adapter : adapters) {
        const auto page = randomPage(adapter.width, adapter.height, 7);
        const graph::ScreenView view = viewOf(page, adapter.width, adapter.monochrome, 5);
        for (Scale s : {Scale{1, 1}, Scale{2, 2}, Scale{2, 3}, Scale{3, 4}, Scale{4, 4}, Scale{5, 1}}) {
            // Three spare pixels a row keep the pitch apart from the picture's width, so code that
            // confuses the two puts later rows in the wrong place.
            const auto pitch = static_cast<std::size_t>(adapter.width * s.x + 3);
            std::vector<uint32_t> scalar(pitch * static_cast<std::size_t>(adapter.height * s.y));
            convertPage(view, scalar.data(), pitch, s.x, s.y, Lookup::Scalar);
            for (Lookup lookup : {Lookup::Ssse3, Lookup::Avx2}) {
                // A lookup the processor lacks is skipped, so on such a machine the test passes
                // without having compared it.
                if (!host::window::supported(lookup)) continue;
                SCOPED_TRACE(std::string(adapter.name) + " " + std::to_string(s.x) + "x" + std::to_string(s.y) +
                             (lookup == Lookup::Avx2 ? " AVX2" : " SSSE3"));
                std::vector<uint32_t> fast(scalar.size());
                convertPage(view, fast.data(), pitch, s.x, s.y, lookup);
                EXPECT_EQ(fast, scalar);
                // Some rows alone land where the whole page put them.
                const int first = adapter.height / 3, end = adapter.height / 3 + 2;
                std::vector<uint32_t> rows(pitch * static_cast<std::size_t>((end - first) * s.y));
                convertRows(view, first, end, rows.data(), pitch, s.x, s.y, lookup);
                // The partial output starts at its own row 0, so its place in the whole page is
                // the first row times the vertical scale times the pitch.
                const auto offset = static_cast<std::ptrdiff_t>(pitch * static_cast<std::size_t>(first * s.y));
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (i % pitch < static_cast<std::size_t>(adapter.width * s.x)) {
                        ASSERT_EQ(rows[i], scalar[static_cast<std::size_t>(offset) + i]) << "at " << i;
                    }
                }
            }
        }
    }
}

// The width and height count both end pixels: changes at columns 2 and 7 and rows 1 and 4 give a
// box 6 wide and 4 high. With no change the box is empty, all zeros.
TEST(WindowPicture, ChangedAreaBoundsEveryChangedPixel) {
    const int w = 9, h = 6;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // x, y
        Box expected;
    } cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"one pixel", {{4, 2}}, {4, 2, 1, 1}},
        {"the corners", {{0, 0}, {8, 5}}, {0, 0, 9, 6}},
        {"two apart", {{7, 1}, {2, 4}}, {2, 1, 6, 4}},
    };
    const auto before = randomPage(w, h, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto after = before;
        // Flipping the lowest bit makes the byte differ whatever random value it held.
        for (auto [x, y] : c.changed) after[static_cast<std::size_t>(y * w + x)] ^= 1;
        const Box got = changedArea(before.data(), after.data(), w, h);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
    }
}

// A kept page gives the box of what changed since, and all of a page that
// differs in anything but its pixels.
TEST(WindowPicture, AKeptPageGivesWhatChangedOrAllOfAnotherKindOfPage) {
    const int w = 9, h = 6;
    const Box whole{0, 0, w, h};
    const auto before = randomPage(w, h, 4);
    auto changed = before;
    // Index 2 * 9 + 5 is column 5 in row 2, the box expected below.
    changed[2 * w + 5] ^= 1;
    const auto wider = randomPage(w + 1, h, 4);
    struct Case {
        const char* what;
        // The cases hold references, so the three pages above must live as long as the table.
        const std::vector<uint8_t>& pixels;
        int width;
        bool monochrome;
        uint8_t background;
        // The first flag is passed to the second call of changedSince; the other makes the test
        // call forget before it. Both must give the whole page.
        bool everything, forgotten;
        Box expected;
    } cases[] = {
        {"the same pixels", before, w, false, 1, false, false, {0, 0, 0, 0}},
        {"one pixel", changed, w, false, 1, false, false, {5, 2, 1, 1}},
        {"all of it asked for", changed, w, false, 1, true, false, whole},
        {"forgotten", changed, w, false, 1, false, true, whole},
        {"another background", changed, w, false, 2, false, false, whole},
        {"the other adapter", changed, w, true, 1, false, false, whole},
        {"another size", wider, w + 1, false, 1, false, false, {0, 0, w + 1, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::window::KeptPage kept;
        const graph::ScreenView first = viewOf(before, w, false, 1);
        // The first call has nothing to compare with and stores the page that the second call is
        // measured against.
        const Box all = kept.changedSince(first, false);
        EXPECT_EQ(all.w * all.h, w * h) << "nothing kept: all of the first page";
        if (c.forgotten) kept.forget();
        graph::ScreenView next = viewOf(c.pixels, c.width, c.monochrome, c.background);
        // viewOf gives generation 1 to each view, so the later pages get their own numbers by
        // hand.
        next.generation = 2;
        const Box got = kept.changedSince(next, c.everything);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
        // What it kept is the new page: unchanged, nothing differs.
        next.generation = 3;
        // This holds for each case, so a call that returned the whole page must also have stored
        // it.
        EXPECT_EQ(kept.changedSince(next, false).w, 0);
    }
}

// Drawn at exactly its whole-number enlargement, the smooth picture is the
// enlarged page itself.
TEST(WindowPicture, APictureTheSizeOfTheEnlargementIsTheEnlargedPage) {
    for (const Adapter& adapter : adapters) {
        SCOPED_TRACE(adapter.name);
        const auto page = randomPage(adapter.width, adapter.height, 11);
        const graph::ScreenView view = viewOf(page, adapter.width, adapter.monochrome, 2);
        const Scale s{2, 3};
        const int w = adapter.width * s.x, h = adapter.height * s.y;
        std::vector<uint32_t> enlarged(static_cast<std::size_t>(w * h)), drawn(enlarged.size());
        convertPage(view, enlarged.data(), static_cast<std::size_t>(w), s.x, s.y);
        // The area is in page pixels, here the entire page, while w and h are the size of the
        // picture in output pixels.
        drawPicture(view, s, w, h, {0, 0, adapter.width, adapter.height}, drawn.data(), static_cast<std::size_t>(w));
        EXPECT_EQ(drawn, enlarged);
    }
}

// What changed, drawn over the old picture, gives the new picture whole.
TEST(WindowPicture, DrawingOnlyTheChangedAreaGivesTheWholeNewPicture) {
    struct Change {
        const char* what;
        Box area;  // set to other colours on the page
    } changes[] = {
        {"a clock's digits", {560, 4, 60, 14}},
        {"one pixel", {100, 200, 1, 1}},
        {"the top left corner", {0, 0, 3, 2}},
        {"the bottom right corner", {630, 340, 10, 8}},
    };
    const int pictures[][2] = {{853, 640}, {1000, 750}, {640, 480}, {1440, 1080}};
    for (const Adapter& adapter : {adapters[0], adapters[1]}) {
        const auto before = randomPage(adapter.width, adapter.height, 5);
        for (auto [pw, ph] : pictures) {
            const Scale s = host::window::prescale(adapter.width, adapter.height, {0, 0, pw, ph}, 4096);
            const auto pitch = static_cast<std::size_t>(pw + 5);
            // Five spare pixels a row keep the marker, as does the buffer for the whole picture
            // below, so comparing entire buffers also covers the margin.
            std::vector<uint32_t> old(pitch * static_cast<std::size_t>(ph), 0xDEADBEEF);
            drawPicture(viewOf(before, adapter.width, adapter.monochrome, 1), s, pw, ph,
                        {0, 0, adapter.width, adapter.height}, old.data(), pitch);
            for (const Change& c : changes) {
                SCOPED_TRACE(std::string(adapter.name) + " " + std::to_string(pw) + "x" + std::to_string(ph) + ": " +
                             c.what);
                // The exclusive or with 9 changes each byte in the area. On the monochrome page
                // many of these pixels stay white, yet changedArea still counts them because it
                // compares the bytes.
                auto after = before;
                for (int y = c.area.y; y < std::min(c.area.y + c.area.h, adapter.height); ++y)
                    for (int x = c.area.x; x < std::min(c.area.x + c.area.w, adapter.width); ++x)
                        after[static_cast<std::size_t>(y * adapter.width + x)] ^= 9;
                const auto view = viewOf(after, adapter.width, adapter.monochrome, 1);
                // The partial drawing starts from the old picture, so anything it fails to renew
                // stays old and shows in the comparison.
                std::vector<uint32_t> whole(old.size(), 0xDEADBEEF), partial = old;
                drawPicture(view, s, pw, ph, {0, 0, adapter.width, adapter.height}, whole.data(), pitch);
                const Box area = changedArea(before.data(), after.data(), adapter.width, adapter.height);
                // The area goes in as page pixels and the box that comes back is in picture
                // pixels.
                const Box drawn = drawPicture(view, s, pw, ph, area, partial.data(), pitch);
                // Smoothing blends neighbouring page pixels, so the drawing must also renew output
                // pixels at the rim that take in a changed one.
                EXPECT_EQ(partial, whole);
                // Far less than the whole picture was drawn.
                EXPECT_LT(drawn.w * drawn.h * 4, pw * ph) << drawn.w << "x" << drawn.h;
            }
        }
    }
}
