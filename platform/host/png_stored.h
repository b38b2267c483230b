// PNG files without zlib: the image data goes in stored (uncompressed)
// deflate blocks, which every reader takes.  The browser build has no
// libpng and writes its screenshots so; the glyph sheet tool writes its
// sheet so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph.h"

namespace host {

struct PngRgb {
    uint8_t r, g, b;
};

// A palette image of `bits` (1, 2, 4 or 8) a pixel; `indices` holds width x
// height palette indices, row after row, each below 2 to the `bits`.  Empty
// when the sizes do not fit.
std::vector<uint8_t> storedPalettePng(int width, int height, int bits, const std::vector<PngRgb>& palette,
                                      const std::vector<uint8_t>& indices);

// A truecolour image, 8 bits a channel; `pixels` holds width x height
// 0xRRGGBB values, row after row.  Empty when the sizes do not fit.
std::vector<uint8_t> storedRgbPng(int width, int height, const std::vector<uint32_t>& pixels);

// Writes bytes as the file `path`; on failure returns false and says why in
// error.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The screenshot of png_writer.h, written this way.
bool writeScreenPngStored(const std::string& path, const graph::ScreenView& view, std::string& error);

}  // namespace host
