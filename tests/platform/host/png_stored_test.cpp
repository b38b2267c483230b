// The stored-deflate PNG writer: libpng reads back the palette and every
// pixel it wrote, whatever the depth, the width's odd bits and the blocks.
#include <png.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "png_stored.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Pictures are encoded by the two writers and decoded again by libpng, and the result must equal
// what went in. Palette pictures take the way through a file and readPngIndices, once for each
// PaletteCase; the RGB picture is decoded straight from memory. The last test turns to input that
// does not fit together, for which a writer returns no bytes at all.
std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The name becomes part of the scratch directory and the whole test name suffix, so it must be
// unique and made of letters, digits and underscores.
struct PaletteCase {
    const char* name;
    int width, height, bits, colours;
};
// GoogleTest finds this by the type's namespace and prints the name in reports instead of the raw
// bytes of the struct.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class StoredPalettePng : public testing::TestWithParam<PaletteCase> {};

}  // namespace

TEST_P(StoredPalettePng, LibpngReadsBackThePaletteAndEveryPixel) {
    const PaletteCase& c = GetParam();
    std::vector<host::PngRgb> palette;
    // Each channel takes a different value for each entry, even with 256 colours, so swapped
    // entries or channels show up. Entry 7 has 7 * 37 = 259, cut to 3, then 248 and 0x5D.
    for (int i = 0; i < c.colours; ++i) {
        const auto n = static_cast<uint8_t>(i);
        palette.push_back(
            {static_cast<uint8_t>(n * 37), static_cast<uint8_t>(255 - n), static_cast<uint8_t>(n ^ 0x5A)});
    }
    std::vector<uint8_t> indices(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    // The remainder keeps each index inside the palette. With 16 colours, pixel 10 gets 70 + 3 =
    // 73, which leaves 9.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 3) % c.colours);

    const fs::path file = scratchDir(std::string("png_stored_") + c.name) / "picture.png";
    writeFile(file, asString(host::storedPalettePng(c.width, c.height, c.bits, palette, indices)));
    const Png png = readPngIndices(file);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    EXPECT_EQ(png.bitDepth, c.bits);
    EXPECT_EQ(png.indices, indices);
    // The palette must come back with its own length: five colours at depth 4 stay five and are
    // not filled up to sixteen.
    ASSERT_EQ(png.palette.size(), palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i)
        EXPECT_EQ(png.palette[i], (PngColour{palette[i].r, palette[i].g, palette[i].b})) << i;
}

// At 13 pixels of one bit, a row takes two bytes and leaves three bits over. The VGA screen has
// 350 rows of 320 bytes plus a filter byte, 112,350 in all, and so needs two blocks.
INSTANTIATE_TEST_SUITE_P(Depths, StoredPalettePng,
                         testing::Values(PaletteCase{"one_pixel", 1, 1, 1, 2},
                                         // Rows that end inside a byte, at every depth below 8.
                                         PaletteCase{"two_colours_odd_width", 13, 5, 1, 2},
                                         PaletteCase{"four_colours_odd_width", 7, 3, 2, 4},
                                         PaletteCase{"sixteen_colours_odd_width", 9, 4, 4, 16},
                                         PaletteCase{"fewer_colours_than_the_depth_holds", 9, 4, 4, 5},
                                         PaletteCase{"256_colours", 31, 9, 8, 256},
                                         // The screens: more than one stored block of 65535 bytes.
                                         PaletteCase{"vga_screen", 640, 350, 4, 16},
                                         PaletteCase{"hercules_screen", 720, 348, 4, 16}),
                         [](const testing::TestParamInfo<PaletteCase>& i) { return std::string(i.param.name); });

TEST(StoredRgbPng, LibpngReadsBackEveryPixel) {
    const int w = 300, h = 80;  // 72,000 bytes of image data: two stored blocks
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
    // The multiplier is odd, so the low 24 bits differ for each of the 24,000 pixels and a shifted
    // or repeated stretch cannot pass unnoticed.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const std::vector<uint8_t> bytes = host::storedRgbPng(w, h, pixels);

    png_image image{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0) << image.message;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(w));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(h));
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    // The output format must be chosen before PNG_IMAGE_SIZE, which works out the buffer from it:
    // three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    ASSERT_EQ(rgb.size(), pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t read = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        // Stopping at the first wrong pixel avoids thousands of reports from one misplaced block.
        ASSERT_EQ(read, pixels[i]) << "pixel " << i;
    }
}

// Each call breaks one rule and keeps the others: three pixels for four, no size, depth 3, three
// colours in one bit, an empty palette, and five pixels for six.
TEST(StoredPng, SizesThatDoNotFitGiveNothing) {
    const std::vector<host::PngRgb> two = {{0, 0, 0}, {255, 255, 255}};
    EXPECT_TRUE(host::storedPalettePng(2, 2, 1, two, std::vector<uint8_t>(3)).empty());  // too few pixels
    EXPECT_TRUE(host::storedPalettePng(0, 0, 1, two, {}).empty());
    EXPECT_TRUE(host::storedPalettePng(2, 1, 3, two, std::vector<uint8_t>(2)).empty());  // no such depth
    EXPECT_TRUE(host::storedPalettePng(2, 1, 1, std::vector<host::PngRgb>(3), std::vector<uint8_t>(2)).empty());
    EXPECT_TRUE(host::storedPalettePng(2, 1, 1, {}, std::vector<uint8_t>(2)).empty());
    EXPECT_TRUE(host::storedRgbPng(3, 2, std::vector<uint32_t>(5)).empty());
}
