#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

struct WriteState {
    char message[256];
};

void onError(png_structp png, png_const_charp text) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Only trivially destructible locals live here: libpng leaves by longjmp.
bool writeRows(std::FILE* file, int width, int height, const png_color* palette, png_bytep* rows, WriteState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeScreenPng(const std::string& path, const graph::ScreenView& view, std::string& error) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        error = "no screen to write";
        return false;
    }
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        graph::Rgb c = graph::paletteColour(static_cast<uint8_t>(i));
        palette[i] = {c.r, c.g, c.b};
    }
    graph::Rgb back = graph::paletteColour(view.monochrome ? 0 : view.background);
    palette[0] = {back.r, back.g, back.b};

    // Two pixels a byte, the left one in the high half.
    const auto w = static_cast<std::size_t>(view.width);
    const std::size_t rowBytes = (w + 1) / 2;
    std::vector<png_byte> packed(rowBytes * static_cast<std::size_t>(view.height), 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(view.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        png_bytep row = packed.data() + y * rowBytes;
        rows[y] = row;
        const uint8_t* src = view.pixels + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            uint8_t c = src[x] & 15u;
            if (view.monochrome && c != 0) c = 15;
            row[x / 2] = static_cast<png_byte>(row[x / 2] | (x % 2 == 0 ? c << 4 : c));
        }
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    WriteState state{};
    bool ok = writeRows(file, view.width, view.height, palette, rows.data(), state);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        std::snprintf(state.message, sizeof state.message, "%s", std::strerror(errno));
    }
    if (!ok) error = state.message;
    return ok;
}

}  // namespace host
