#include "window/picture.h"

#include <algorithm>
#include <cstring>

namespace host::window {

uint32_t pixelOf(graph::Rgb rgb) {
    return static_cast<uint32_t>(rgb.r) << 16 | static_cast<uint32_t>(rgb.g) << 8 | rgb.b;
}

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

void convertPage(const graph::ScreenView& view, uint32_t* out, std::size_t pitch, int scaleX, int scaleY) {
    const ShownColours colours = shownColours(view);
    const auto width = static_cast<std::size_t>(view.width);
    const auto sx = static_cast<std::size_t>(scaleX);
    for (int y = 0; y < view.height; ++y) {
        const uint8_t* src = view.pixels + static_cast<std::size_t>(y) * width;
        uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(scaleY) * pitch;
        if (sx == 1) {
            for (std::size_t x = 0; x < width; ++x) row[x] = colours.pixel[src[x] & 15];
        } else {
            uint32_t* dst = row;
            for (std::size_t x = 0; x < width; ++x, dst += sx) std::fill_n(dst, sx, colours.pixel[src[x] & 15]);
        }
        for (int r = 1; r < scaleY; ++r)
            std::memcpy(row + static_cast<std::size_t>(r) * pitch, row, width * sx * sizeof(uint32_t));
    }
}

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
        int f = std::max(1, (shown + page - 1) / page);
        return std::max(1, std::min(f, maxTexture / page));
    };
    return {factor(pageWidth, picture.w), factor(pageHeight, picture.h)};
}

}  // namespace host::window
