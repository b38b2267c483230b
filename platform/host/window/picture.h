// The visible page as the window shows it: colour numbers to pixels, and
// the geometry of the 4:3 picture.
#pragma once

#include "graph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::window {

// Pixels are 0x00RRGGBB (SDL_PIXELFORMAT_RGB888).
uint32_t pixelOf(graph::Rgb rgb);

// The 16 pixels the colour numbers show as: number 0 is the background
// colour; on the monochrome adapter 0 is black and every other number white.
struct ShownColours {
    uint32_t pixel[16];
};
ShownColours shownColours(const graph::ScreenView& view);

// How colour numbers are looked up: one at a time, or 16 (SSSE3) or 32
// (AVX2) at once.  The fastest the processor has is chosen at run time; all
// give the same pixels.
enum class Lookup { Scalar, Ssse3, Avx2 };
bool supported(Lookup lookup);
Lookup fastestLookup();

// Writes page rows [firstRow, endRow) into out (pitch in pixels), out being
// where firstRow's first pixel goes; each page pixel repeated scaleX times
// across and scaleY rows down (nearest-neighbour).
void convertRows(const graph::ScreenView& view, int firstRow, int endRow, uint32_t* out, std::size_t pitch, int scaleX,
                 int scaleY, Lookup lookup = fastestLookup());

// The whole page.
void convertPage(const graph::ScreenView& view, uint32_t* out, std::size_t pitch, int scaleX = 1, int scaleY = 1,
                 Lookup lookup = fastestLookup());

// What the shown picture was made from; any change means a new frame.
struct Shown {
    bool valid = false;
    uint64_t generation = 0;
    bool graphicsOn = false, monochrome = false;
    int width = 0, height = 0;
    uint8_t background = 0;

    bool matches(const graph::ScreenView& v) const {
        return valid && generation == v.generation && graphicsOn == v.graphicsOn && monochrome == v.monochrome &&
               width == v.width && height == v.height && background == v.background;
    }
    void take(const graph::ScreenView& v) {
        *this = {true, v.generation, v.graphicsOn, v.monochrome, v.width, v.height, v.background};
    }
};

struct Box {
    int x, y, w, h;
};

// The largest 4:3 box that fits the window, centred in it.  Both screens
// (640 x 350, 720 x 348) were shown as 4:3 pictures.
Box fitPicture(int windowWidth, int windowHeight);

// The smallest box around every pixel that differs between two pages of
// the same size; w and h are 0 when none does.
Box changedArea(const uint8_t* before, const uint8_t* after, int width, int height);

// The page as it was last shown, to find what a new one changed.
class KeptPage {
public:
    // The part of view that differs from the page kept: all of it when
    // asked, when none is kept, or when anything else about the page changed
    // (the adapter, the size, the background colour).  Keeps view for next time.
    Box changedSince(const graph::ScreenView& view, bool everything);
    // The page kept is no longer what is shown: all of the next one is.
    void forget() { shown_.valid = false; }
    bool valid() const { return shown_.valid; }

private:
    std::vector<uint8_t> pixels_;
    Shown shown_;
};

// Whole-number enlargements of the page that reach at least the picture's
// size (so the smooth last step only ever shrinks, by less than half), at
// most maxTexture pixels on a side.
struct Scale {
    int x, y;
};
Scale prescale(int pageWidth, int pageHeight, Box picture, int maxTexture);

// The page as a picture of width x height pixels: enlarged by `scale` to
// whole pixels, then shrunk smoothly (bilinear) to the picture's size.  Only
// the picture's pixels made from page pixels inside `pageArea` are written
// (the whole page: {0, 0, view.width, view.height}); out is the picture's
// top left corner, pitch in pixels.  Returns the part of the picture
// written, so that a change shown costs about its own size.
Box drawPicture(const graph::ScreenView& view, Scale scale, int width, int height, Box pageArea, uint32_t* out,
                std::size_t pitch);

}  // namespace host::window
