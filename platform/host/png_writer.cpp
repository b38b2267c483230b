/*
 * Writes a screen view as a 4-bit palette PNG through libpng, whose functions are looked up at run
 * time. The view and the library are checked first, then the palette and packed rows are built,
 * the file is opened and the rows are written. A libpng error is copied into a WriteState owned by
 * the caller and jumps back into writeRows, which frees libpng's structures and returns false; the
 * caller still closes the file and passes the message on.
 */
#include "png_writer.h"

#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

// libpng, loaded when the first screenshot is written: most runs write none,
// and a start without it and zlib is the quicker by their loading.
struct Png {
    // decltype does not evaluate its operand, so the signatures come from png.h without a
    // link-time reference to libpng.
    decltype(&png_create_write_struct) createWriteStruct;
    decltype(&png_create_info_struct) createInfoStruct;
    decltype(&png_destroy_write_struct) destroyWriteStruct;
    decltype(&png_get_error_ptr) getErrorPtr;
    decltype(&png_longjmp) longjmp;
    decltype(&png_set_longjmp_fn) setLongjmpFn;
    decltype(&png_init_io) initIo;
    decltype(&png_set_IHDR) setIhdr;
    decltype(&png_set_PLTE) setPlte;
    decltype(&png_write_info) writeInfo;
    decltype(&png_write_image) writeImage;
    decltype(&png_write_end) writeEnd;
};

// F is deduced from the member passed in, so the looked-up address gets exactly that function's
// type.
template <typename F>
bool find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The library's functions, or null when it cannot be loaded.
const Png* libpng() {
    static Png png{};
    // Runs once, and a failure is remembered too: later calls do not try again. One missing
    // function makes the whole library count as absent. The handle is never closed, because the
    // pointers stay in use.
    static const bool loaded = [] {
        void* library = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        return find(library, "png_create_write_struct", png.createWriteStruct) &&
               find(library, "png_create_info_struct", png.createInfoStruct) &&
               find(library, "png_destroy_write_struct", png.destroyWriteStruct) &&
               find(library, "png_get_error_ptr", png.getErrorPtr) && find(library, "png_longjmp", png.longjmp) &&
               find(library, "png_set_longjmp_fn", png.setLongjmpFn) && find(library, "png_init_io", png.initIo) &&
               find(library, "png_set_IHDR", png.setIhdr) && find(library, "png_set_PLTE", png.setPlte) &&
               find(library, "png_write_info", png.writeInfo) && find(library, "png_write_image", png.writeImage) &&
               find(library, "png_write_end", png.writeEnd);
    }();
    return loaded ? &png : nullptr;
}

// A plain array in the caller's frame, so the text outlives the longjmp and has no destructor for
// the jump to skip.
struct WriteState {
    char message[256];
};

// libpng does not allow an error handler to return, hence the jump. Text beyond 255 characters is
// cut.
void onError(png_structp png, png_const_charp text) {
    const Png& lib = *libpng();
    auto* state = static_cast<WriteState*>(lib.getErrorPtr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    lib.longjmp(png, 1);
}

// Given to libpng in place of its default handler, which would print warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

// Only trivially destructible locals live here: libpng leaves by longjmp.
bool writeRows(std::FILE* file, int width, int height, const png_color* palette, png_bytep* rows, WriteState& state) {
    // Not null here: writeScreenPng has checked the library before calling.
    const Png& lib = *libpng();
    png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = lib.createInfoStruct(png);
    if (info == nullptr) {
        lib.destroyWriteStruct(&png, nullptr);
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    // Does by hand what the png_jmpbuf macro does, but through the loaded pointer. It must precede
    // the calls below, whose errors land here. png and info are set before it and not changed
    // until the end, so their values still hold after a jump.
    if (setjmp(*lib.setLongjmpFn(png, longjmp, sizeof(jmp_buf)))) {
        lib.destroyWriteStruct(&png, &info);
        return false;
    }
    lib.initIo(png, file);
    lib.setIhdr(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE,
                PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.setPlte(png, info, palette, 16);
    lib.writeInfo(png, info);
    lib.writeImage(png, rows);
    lib.writeEnd(png, nullptr);
    lib.destroyWriteStruct(&png, &info);
    return true;
}

}  // namespace

bool writeScreenPng(const std::string& path, const graph::ScreenView& view, std::string& error) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        error = "no screen to write";
        return false;
    }
    // Checked before the file is opened, so a missing library neither creates nor truncates a
    // file.
    if (libpng() == nullptr) {
        error = "libpng16.so.16 cannot be loaded";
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
    // Rounded up for odd widths: 5 pixels take 3 bytes, and the last low half stays 0.
    const std::size_t rowBytes = (w + 1) / 2;
    std::vector<png_byte> packed(rowBytes * static_cast<std::size_t>(view.height), 0);
    // These point into packed, which must keep its size and place until the rows are written.
    std::vector<png_bytep> rows(static_cast<std::size_t>(view.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        png_bytep row = packed.data() + y * rowBytes;
        rows[y] = row;
        const uint8_t* src = view.pixels + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            uint8_t c = src[x] & 15u;
            if (view.monochrome && c != 0) c = 15;
            // Colours 3 and 10 side by side become 0x30, then 0x3A.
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
    // A failed close means buffered data may be lost, so it fails the screenshot, but it does not
    // replace an earlier libpng message.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        std::snprintf(state.message, sizeof state.message, "%s", std::strerror(errno));
    }
    if (!ok) error = state.message;
    return ok;
}

}  // namespace host
