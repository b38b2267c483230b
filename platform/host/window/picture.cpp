/*
 * Turns a screen page of one-byte colour numbers into 32-bit pixels and works out which part of
 * the picture has to be made again. The 16 colours are resolved once per call into a table, and
 * rows are looked up through it. From there one path, convertRows, enlarges by whole factors, with
 * a row lookup chosen for the processor; the other, drawPicture, makes a smoothly scaled picture
 * of any size directly, limited to the pixels a given page area reaches. KeptPage remembers the
 * page of the previous call and supplies such an area, while fitPicture and prescale supply the
 * picture's size and the whole factors.
 */
#include "window/picture.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KHOSOP_X86 1
#endif

namespace host::window {

// The pixel is 0x00RRGGBB with the spare byte zero: red 0xAA, green 0x55 and blue 0 give
// 0x00AA5500.
uint32_t pixelOf(graph::Rgb rgb) {
    return static_cast<uint32_t>(rgb.r) << 16 | static_cast<uint32_t>(rgb.g) << 8 | rgb.b;
}

// On a monochrome view number 0 stays palette colour 0 and the other fifteen show as colour 15.
// Otherwise number 0 shows the palette colour that view.background names, and 1 to 15 show their
// own.
ShownColours shownColours(const graph::ScreenView& view) {
    ShownColours c{};
    for (int i = 0; i < 16; ++i) {
        auto n = static_cast<uint8_t>(i);
        if (view.monochrome) n = i == 0 ? 0 : 15;
        else if (i == 0) n = view.background;
        c.pixel[i] = pixelOf(graph::paletteColour(n));
    }
    return c;
}

namespace {

// The 16 colours as pixels, and as four tables of one byte each (blue,
// green, red, the spare byte) for a byte shuffle to look 16 numbers up at
// once; made once a conversion, not once a row.
struct Tables {
    ShownColours colours;
    // The vector lookups read these with aligned loads, which fault on an address that is not a
    // multiple of 16, so the alignment must stay.
    alignas(16) uint8_t byte[4][16];
    // Table b holds byte b of each pixel, lowest first: a pixel 0x00AA5500 at number i puts 0x00
    // in byte[0][i], 0x55 in byte[1][i], 0xAA in byte[2][i] and 0 in byte[3][i].
    explicit Tables(const ShownColours& c) : colours(c), byte{} {
        for (int i = 0; i < 16; ++i)
            for (int b = 0; b < 4; ++b) byte[b][i] = static_cast<uint8_t>(c.pixel[i] >> (8 * b));
    }
};

// The mask keeps the index inside the 16 entries whatever the page byte holds, so 0x1F reads entry
// 15. The vector lookups must give the same pixels, and they end their rows here.
void lookupScalar(const uint8_t* src, uint32_t* dst, std::size_t n, const Tables& tables) {
    for (std::size_t x = 0; x < n; ++x) dst[x] = tables.colours.pixel[src[x] & 15];
}

#ifdef KHOSOP_X86

// May run only on a processor with SSSE3, which lookupOf checks before handing it out. Neither src
// nor dst needs to be aligned.
__attribute__((target("ssse3"))) void lookupSsse3(const uint8_t* src, uint32_t* dst, std::size_t n,
                                                  const Tables& tables) {
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.byte[0]));
    const __m128i g = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.byte[1]));
    const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.byte[2]));
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.byte[3]));
    // The byte shuffle gives 0 for an index whose top bit is set, so without this mask a page byte
    // of 0x80 or more would come out black instead of matching lookupScalar.
    const __m128i low = _mm_set1_epi8(15);
    std::size_t x = 0;
    // Only full groups of 16 are taken, so nothing is read or written past n.
    for (; x + 16 <= n; x += 16) {
        const __m128i i = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low);
        const __m128i vb = _mm_shuffle_epi8(b, i), vg = _mm_shuffle_epi8(g, i);
        const __m128i vr = _mm_shuffle_epi8(r, i), va = _mm_shuffle_epi8(a, i);
        // Interleaving bytes gives blue-green and red-spare pairs; interleaving those pairs below
        // gives blue, green, red, spare in memory, which is 0x00RRGGBB on a little-endian
        // processor.
        const __m128i bgLow = _mm_unpacklo_epi8(vb, vg), bgHigh = _mm_unpackhi_epi8(vb, vg);
        const __m128i raLow = _mm_unpacklo_epi8(vr, va), raHigh = _mm_unpackhi_epi8(vr, va);
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    // The last 0 to 15 pixels of the row.
    lookupScalar(src + x, dst + x, n - x, tables);
}

__attribute__((target("avx2"))) void lookupAvx2(const uint8_t* src, uint32_t* dst, std::size_t n,
                                                const Tables& tables) {
    const auto* planeOf = reinterpret_cast<const __m128i*>(tables.byte);
    // The 256-bit shuffle looks up within each 128-bit half separately, so both halves need a copy
    // of the table.
    const __m256i b = _mm256_broadcastsi128_si256(_mm_load_si128(planeOf));
    const __m256i g = _mm256_broadcastsi128_si256(_mm_load_si128(planeOf + 1));
    const __m256i r = _mm256_broadcastsi128_si256(_mm_load_si128(planeOf + 2));
    const __m256i a = _mm256_broadcastsi128_si256(_mm_load_si128(planeOf + 3));
    const __m256i low = _mm256_set1_epi8(15);
    std::size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i i = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), low);
        const __m256i vb = _mm256_shuffle_epi8(b, i), vg = _mm256_shuffle_epi8(g, i);
        const __m256i vr = _mm256_shuffle_epi8(r, i), va = _mm256_shuffle_epi8(a, i);
        const __m256i bgLow = _mm256_unpacklo_epi8(vb, vg), bgHigh = _mm256_unpackhi_epi8(vb, vg);
        const __m256i raLow = _mm256_unpacklo_epi8(vr, va), raHigh = _mm256_unpackhi_epi8(vr, va);
        // Each 128-bit half works on its own 16 numbers: pixels 0-3 and 16-19, 4-7 and 20-23, ...
        const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow), p1 = _mm256_unpackhi_epi16(bgLow, raLow);
        const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh), p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
        auto* out = reinterpret_cast<__m256i*>(dst + x);
        // Selector 0x20 joins the low halves of its two inputs and 0x31 the high halves. That
        // restores the order: pixels 0-7 from p0 and p1, 8-15 from p2 and p3, then 16-23 and
        // 24-31.
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    // The rest in code without the wide registers, which must not find them in use.
    _mm256_zeroupper();
    // Up to 31 pixels are left; the narrower lookup takes 16 of them if it can and passes the rest
    // to lookupScalar.
    lookupSsse3(src + x, dst + x, n - x, tables);
}

// Each pixel of src repeated `times` times into dst: four pixels at a time
// for the usual enlargements.
void repeatPixels(const uint32_t* src, uint32_t* dst, std::size_t n, std::size_t times) {
    std::size_t x = 0;
    auto* out = reinterpret_cast<__m128i*>(dst);
    // For any other factor the loop does not run and x stays 0, so the fill at the end does the
    // whole row.
    for (; x + 4 <= n && times >= 2 && times <= 4; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        if (times == 2) {
            _mm_storeu_si128(out++, _mm_unpacklo_epi32(p, p));
            _mm_storeu_si128(out++, _mm_unpackhi_epi32(p, p));
        } else if (times == 3) {
            // _MM_SHUFFLE names the highest place first, so pixels A B C D are written as AAAB,
            // BBCC, CDDD.
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
        } else {
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
        }
    }
    // Takes the pixels left over from the groups of four; their output begins at x * times because
    // each earlier pixel filled that many places.
    for (uint32_t* d = dst + x * times; x < n; ++x, d += times) std::fill_n(d, times, src[x]);
}

#else

void repeatPixels(const uint32_t* src, uint32_t* dst, std::size_t n, std::size_t times) {
    for (std::size_t x = 0; x < n; ++x, dst += times) std::fill_n(dst, times, src[x]);
}

#endif

using LookupRow = void (*)(const uint8_t*, uint32_t*, std::size_t, const Tables&);

// A lookup the processor lacks falls back to the next slower one, so asking for Avx2 can return
// the SSSE3 or the scalar routine. Asking for Ssse3 never returns the AVX2 one.
LookupRow lookupOf(Lookup lookup) {
#ifdef KHOSOP_X86
    if (lookup == Lookup::Avx2 && supported(Lookup::Avx2)) return lookupAvx2;
    if (lookup != Lookup::Scalar && supported(Lookup::Ssse3)) return lookupSsse3;
#else
    (void)lookup;
#endif
    return lookupScalar;
}

}  // namespace

bool supported(Lookup lookup) {
    switch (lookup) {
        case Lookup::Scalar: return true;
#ifdef KHOSOP_X86
        case Lookup::Ssse3: return __builtin_cpu_supports("ssse3") != 0;
        case Lookup::Avx2: return __builtin_cpu_supports("avx2") != 0;
#else
        default: return false;
#endif
    }
    return false;
}

Lookup fastestLookup() {
    // The processor is asked once, on the first call, and the answer is kept for the life of the
    // process.
    static const Lookup fastest = supported(Lookup::Avx2)    ? Lookup::Avx2
                                  : supported(Lookup::Ssse3) ? Lookup::Ssse3
                                                             : Lookup::Scalar;
    return fastest;
}

// Here out is where firstRow goes, not where page row 0 would, and pitch counts pixels, not bytes.
// With firstRow 100 and scaleY 2, page row 103 starts at out + 6 * pitch. The rows must lie within
// the view, both scales must be at least 1, and pitch must be at least width * scaleX.
void convertRows(const graph::ScreenView& view, int firstRow, int endRow, uint32_t* out, std::size_t pitch, int scaleX,
                 int scaleY, Lookup lookup) {
    const Tables tables(shownColours(view));
    const LookupRow lookupRow = lookupOf(lookup);
    const auto width = static_cast<std::size_t>(view.width);
    const auto sx = static_cast<std::size_t>(scaleX);
    // Holds one row at its own width before it is widened; left empty when the lookup can write
    // straight into out.
    std::vector<uint32_t> once(sx == 1 ? 0 : width);
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* src = view.pixels + static_cast<std::size_t>(y) * width;
        uint32_t* row = out + static_cast<std::size_t>(y - firstRow) * static_cast<std::size_t>(scaleY) * pitch;
        if (sx == 1) {
            lookupRow(src, row, width, tables);
        } else {
            lookupRow(src, once.data(), width, tables);
            repeatPixels(once.data(), row, width, sx);
        }
        // The remaining scaleY - 1 rows are copies of the finished one. Only width * sx pixels are
        // copied, so whatever lies between there and pitch is left alone.
        for (int r = 1; r < scaleY; ++r)
            std::memcpy(row + static_cast<std::size_t>(r) * pitch, row, width * sx * sizeof(uint32_t));
    }
}

void convertPage(const graph::ScreenView& view, uint32_t* out, std::size_t pitch, int scaleX, int scaleY,
                 Lookup lookup) {
    convertRows(view, 0, view.height, out, pitch, scaleX, scaleY, lookup);
}

// Both pages must be width * height bytes without gaps between rows. The result is the smallest
// box around all differences: changes at (10, 5) and (20, 7) give {10, 5, 11, 3}. Equal pages give
// an empty box.
Box changedArea(const uint8_t* before, const uint8_t* after, int width, int height) {
    const auto w = static_cast<std::size_t>(width);
    int top = -1, bottom = -1;
    std::size_t left = w, right = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = before + static_cast<std::size_t>(y) * w;
        const uint8_t* b = after + static_cast<std::size_t>(y) * w;
        // The two searches below have no bound of their own; they end because this test has shown
        // that the row differs somewhere.
        if (std::memcmp(a, b, w) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        std::size_t first = 0;
        while (a[first] == b[first]) ++first;
        std::size_t last = w - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {0, 0, 0, 0};
    return {static_cast<int>(left), top, static_cast<int>(right - left) + 1, bottom - top + 1};
}

// Each call replaces the kept page, so a change is reported once, and a caller that ignores the
// returned box will not be told of it again.
Box KeptPage::changedSince(const graph::ScreenView& view, bool everything) {
    const Box whole{0, 0, view.width, view.height};
    const auto size = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    graph::ScreenView asKept = view;  // the same but for the generation
    // With the generation made equal, a new generation alone does not force the whole page; the
    // pixels are compared instead.
    asKept.generation = shown_.generation;
    // The size test also protects changedArea, which reads as many bytes from pixels_ as from the
    // view.
    const bool same = shown_.matches(asKept) && pixels_.size() == size;
    const Box area = everything || !same ? whole : changedArea(pixels_.data(), view.pixels, view.width, view.height);
    // Must follow the comparison, which still needs the old pixels.
    pixels_.assign(view.pixels, view.pixels + size);
    shown_.take(view);
    return area;
}

// The largest 4:3 box in the window, centred. A 1920 x 1080 window is too wide, so the height is
// kept and the width is (4320 + 1) / 3 = 1440, at x 240. A 1000 x 1000 window gives 1000 x 750 at
// y 125.
Box fitPicture(int windowWidth, int windowHeight) {
    Box b{};
    // Compare 4:3 in whole numbers; round the shorter side to the nearest pixel.
    if (windowWidth * 3 >= windowHeight * 4) {
        b.h = windowHeight;
        b.w = (windowHeight * 4 + 1) / 3;
    } else {
        b.w = windowWidth;
        b.h = (windowWidth * 3 + 2) / 4;
    }
    b.w = std::min(b.w, windowWidth);
    b.h = std::min(b.h, windowHeight);
    b.x = (windowWidth - b.w) / 2;
    b.y = (windowHeight - b.h) / 2;
    return b;
}

Scale prescale(int pageWidth, int pageHeight, Box picture, int maxTexture) {
    auto factor = [maxTexture](int page, int shown) {
        // Rounded up, so the enlarged page is at least as large as the picture: 640 shown at 1440
        // gives 2079 / 640 = 3.
        int f = std::max(1, (shown + page - 1) / page);
        // The texture limit may lower the factor again: with a limit of 1024, 640 pixels allow
        // only 1. It never falls below 1, even if the page itself exceeds the limit.
        return std::max(1, std::min(f, maxTexture / page));
    };
    return {factor(pageWidth, picture.w), factor(pageHeight, picture.h)};
}

namespace {

// For one picture pixel along one axis: the two page pixels it is made of
// and how much of the second (0 to 255).
struct Tap {
    // second is either first or the page pixel right after it; drawPicture relies on this to
    // manage with two kept rows.
    int first, second;
    uint32_t weight;
};

// The picture's pixel i (of `shown`) samples the enlarged page (`page` x
// `scale` pixels) at its centre, as a texture drawn smoothly does.
std::vector<Tap> tapsOf(int page, int scale, int shown) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(shown, 0)));
    const int64_t enlarged = static_cast<int64_t>(page) * scale;
    for (int i = 0; i < shown; ++i) {
        // The centre in the enlarged page, in 1/256 of a pixel, less half a pixel.
        int64_t at = ((2 * i + 1) * enlarged * 256) / (2 * static_cast<int64_t>(shown)) - 128;
        // Near the edges the sample point can fall outside the outermost pixel centres; the clamp
        // makes those picture pixels repeat the edge colour.
        at = std::clamp<int64_t>(at, 0, (enlarged - 1) * 256);
        const int64_t whole = at >> 8;
        const int64_t next = std::min(whole + 1, enlarged - 1);
        // Dividing by scale goes back to page pixels. With page 2, scale 2 and shown 3 the taps
        // are {0, 0, 42}, {0, 1, 128} and {1, 1, 213}: only the middle one straddles two page
        // pixels and is really mixed.
        taps[static_cast<std::size_t>(i)] = {static_cast<int>(whole / scale), static_cast<int>(next / scale),
                                             static_cast<uint32_t>(at & 255)};
    }
    return taps;
}

// The range of picture pixels whose taps reach page pixels [from, to).
std::pair<int, int> reaching(const std::vector<Tap>& taps, int from, int to) {
    // Relies on first and second never decreasing along the taps, so the pixels reached form one
    // run. For the three taps of that example, page range [1, 2) gives {1, 3}. The empty box of
    // changedArea gives an empty range.
    int begin = 0;
    const int n = static_cast<int>(taps.size());
    while (begin < n && taps[static_cast<std::size_t>(begin)].second < from) ++begin;
    int end = begin;
    while (end < n && taps[static_cast<std::size_t>(end)].first < to) ++end;
    return {begin, end};
}

// a and b mixed, weight / 256 of b; exactly a when both are a.  Without a
// branch, so that a row of them is done several at a time.
uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    // The two weights add up to 256, so red and blue can share one 32-bit product without
    // overflowing or running into each other. The result is rounded down: 0 and 255 at weight 128
    // give 127. The spare byte comes out 0.
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
    const uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * weight) >> 8 & 0xFF00u;
    return redBlue | green;
}

// The same, quicker where neighbours are mostly alike (a page's are).
uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) { return a == b ? a : mix(a, b, weight); }

}  // namespace

// Unlike in convertRows, out is the start of the whole picture, and only the returned box of it is
// written. Pixels at the border of that box also mix in page pixels just outside pageArea, so the
// view must hold the complete page.
Box drawPicture(const graph::ScreenView& view, Scale scale, int width, int height, Box pageArea, uint32_t* out,
                std::size_t pitch) {
    const ShownColours colours = shownColours(view);
    const std::vector<Tap> across = tapsOf(view.width, scale.x, width);
    const std::vector<Tap> down = tapsOf(view.height, scale.y, height);
    const std::pair<int, int> columns = reaching(across, pageArea.x, pageArea.x + pageArea.w);
    const std::pair<int, int> rows = reaching(down, pageArea.y, pageArea.y + pageArea.h);
    const int left = columns.first, right = columns.second, top = rows.first, bottom = rows.second;
    if (left >= right || top >= bottom) return {0, 0, 0, 0};
    const auto pageWidth = static_cast<std::size_t>(view.width);
    const auto span = static_cast<std::size_t>(right - left);
    // Page rows smoothed across, each once however many picture rows it
    // goes into; picture rows come in order, so two are enough.
    std::vector<uint32_t> smoothed[2] = {std::vector<uint32_t>(span), std::vector<uint32_t>(span)};
    // -1 marks an empty place and, being lower than any page row, is also the first to be filled.
    int held[2] = {-1, -1};
    auto smoothRow = [&](int pageRow) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == pageRow) return smoothed[k].data();
        // The row held longer ago gives way: rows only go down.
        const int k = held[0] < held[1] ? 0 : 1;
        held[k] = pageRow;
        const uint8_t* src = view.pixels + static_cast<std::size_t>(pageRow) * pageWidth;
        uint32_t* dst = smoothed[k].data();
        for (std::size_t x = 0; x < span; ++x) {
            const Tap& h = across[static_cast<std::size_t>(left) + x];
            dst[x] = blend(colours.pixel[src[h.first] & 15], colours.pixel[src[h.second] & 15], h.weight);
        }
        return dst;
    };
    for (int y = top; y < bottom; ++y) {
        const Tap& v = down[static_cast<std::size_t>(y)];
        const uint32_t* upper = smoothRow(v.first);
        uint32_t* row = out + static_cast<std::size_t>(y) * pitch + left;
        // No mixing is needed when both taps name the same page row or the second has no share, so
        // the smoothed row is copied as it is.
        if (v.first == v.second || v.weight == 0) {
            std::memcpy(row, upper, span * sizeof(uint32_t));
            continue;
        }
        // upper stays valid through this call: the other place holds either this very row or an
        // earlier one, and the earlier one is what gets replaced.
        const uint32_t* lower = smoothRow(v.second);
        for (std::size_t x = 0; x < span; ++x) row[x] = mix(upper[x], lower[x], v.weight);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace host::window
