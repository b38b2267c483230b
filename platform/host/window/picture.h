// The visible page as the window shows it: colour numbers to pixels, and
// the geometry of the 4:3 picture.
#pragma once

#include "graph.h"

#include <cstddef>
#include <cstdint>

namespace host::window {

// Pixels are 0x00RRGGBB (SDL_PIXELFORMAT_RGB888).
uint32_t pixelOf(graph::Rgb rgb);

// The 16 pixels the colour numbers show as: number 0 is the background
// colour; on the monochrome adapter 0 is black and every other number white.
struct ShownColours {
    uint32_t pixel[16];
};
ShownColours shownColours(const graph::ScreenView& view);

// Writes the page into out (pitch in pixels), each page pixel repeated
// scaleX times across and scaleY rows down (nearest-neighbour).
void convertPage(const graph::ScreenView& view, uint32_t* out, std::size_t pitch, int scaleX = 1, int scaleY = 1);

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

// Whole-number enlargements of the page that reach at least the picture's
// size (so the smooth last step only ever shrinks, by less than half), at
// most maxTexture pixels on a side.
struct Scale {
    int x, y;
};
Scale prescale(int pageWidth, int pageHeight, Box picture, int maxTexture);

}  // namespace host::window
