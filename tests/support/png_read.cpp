/*
 * Turns a palette PNG into one byte per pixel plus a colour table, running libpng over the file
 * twice. The first pass fetches only size, depth and palette, from which the caller sizes its
 * buffers. The second reopens the file with a new read struct and fills those buffers through row
 * pointers. A libpng error jumps back into the reading function, which returns false with a
 * message, and the caller turns that into an exception.
 */
#include "support/png_read.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

struct ReadState {
    char message[256];
};

// libpng requires that an error handler does not return, so this jumps to the setjmp in readImage.
// The text is copied first, cut to 255 characters if longer, into the state that outlives the read
// struct.
void onError(png_structp png, png_const_charp text) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width, height;
    png_uint_32 expectedWidth, expectedHeight;  // the second pass's rows
    int bitDepth, colourType;
    int paletteSize;
    png_color palette[256];
};

// Two passes, so that no C++ object with a destructor lives where libpng may longjmp.
// rows == nullptr: read the header only.
bool readImage(std::FILE* file, Header& h, png_bytep* rows, ReadState& state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // A libpng error below comes back here with a nonzero value. png and info are not assigned
    // between setjmp and that jump, so both can still be used to free the structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    h.width = png_get_image_width(png, info);
    h.height = png_get_image_height(png, info);
    h.bitDepth = png_get_bit_depth(png, info);
    h.colourType = png_get_color_type(png, info);
    h.paletteSize = 0;
    png_colorp palette = nullptr;
    int count = 0;
    // The palette pointer refers to memory owned by libpng, so the entries are copied out before
    // the structs are destroyed.
    if (png_get_PLTE(png, info, &palette, &count) != 0) {
        h.paletteSize = count;
        for (int i = 0; i < count; ++i) h.palette[i] = palette[i];
    }
    // The row pointers were laid out for the first pass's size; a picture that grew since would be
    // written past the buffer.
    if (rows != nullptr && (h.width != h.expectedWidth || h.height != h.expectedHeight)) {
        std::snprintf(state.message, sizeof state.message, "changed while being read");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (rows != nullptr && h.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Depths below 8 unpack without scaling: a 4-bit row of 640 pixels is 320 bytes in the
        // file and 640 here, matching the caller's row spacing. It must precede
        // png_read_update_info to take effect.
        png_set_packing(png);  // one index a byte
        png_read_update_info(png, info);
        png_read_image(png, rows);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::runtime_error failure(const std::filesystem::path& path, const std::string& why) {
    return std::runtime_error("cannot read PNG " + path.string() + ": " + why);
}

}  // namespace

uint8_t Png::at(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                                std::to_string(width) + " x " + std::to_string(height));
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

PngColour Png::colourAt(int x, int y) const {
    uint8_t i = at(x, y);
    if (i >= palette.size()) throw std::out_of_range("index " + std::to_string(i) + " beyond the palette");
    return palette[i];
}

Png readPngIndices(const std::filesystem::path& path) {
    Png out;
    for (int pass = 0; pass < 2; ++pass) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) throw failure(path, "cannot open it");
        ReadState state{};
        Header h{};
        std::vector<png_bytep> rows;
        if (pass == 1) {
            h.expectedWidth = static_cast<png_uint_32>(out.width);
            h.expectedHeight = static_cast<png_uint_32>(out.height);
            rows.resize(static_cast<std::size_t>(out.height));
            for (std::size_t y = 0; y < rows.size(); ++y)
                rows[y] = out.indices.data() + y * static_cast<std::size_t>(out.width);
        }
        bool ok = readImage(file, h, pass == 1 ? rows.data() : nullptr, state);
        std::fclose(file);
        // The message stays empty when a libpng struct could not be created, hence the fallback
        // text.
        if (!ok) throw failure(path, state.message[0] != '\0' ? state.message : "libpng failed");
        if (pass == 1) break;
        if (h.colourType != PNG_COLOR_TYPE_PALETTE) throw failure(path, "not a palette image");
        out.width = static_cast<int>(h.width);
        out.height = static_cast<int>(h.height);
        out.bitDepth = h.bitDepth;
        for (int i = 0; i < h.paletteSize; ++i)
            out.palette.push_back({h.palette[i].red, h.palette[i].green, h.palette[i].blue});
        out.indices.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    }
    return out;
}
