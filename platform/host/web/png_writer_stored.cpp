// Screenshots without libpng (the browser build has none): the same 4-bit
// palette PNG as png_writer.cpp, its image data in stored (uncompressed)
// deflate blocks.
#include "png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// The table-driven CRC-32 that PNG prescribes. Inverting on entry undoes the inversion on exit, so
// passing an earlier result as crc continues that sum over more data.
uint32_t crc32(const uint8_t* data, std::size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG integers have the high byte first: 320 becomes 00 00 01 40.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    // The header names deflate with a 32K window; its two bytes read as one number, 30721, must be
    // divisible by 31.
    std::vector<uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // Runs at least once, so empty input still yields the final block a stream needs.
    do {
        // A stored block's length field has 16 bits, hence the limit.
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its complement: 1000 is written as E8 03 17
        // FC.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the raw bytes, without the block headers. It is stored high byte first, unlike
    // the block lengths.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

}  // namespace

bool writeScreenPng(const std::string& path, const graph::ScreenView& view, std::string& error) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        error = "no screen to write";
        return false;
    }
    const auto w = static_cast<std::size_t>(view.width), h = static_cast<std::size_t>(view.height);
    const std::size_t rowBytes = (w + 1) / 2;
    std::vector<uint8_t> raw((rowBytes + 1) * h, 0);  // each row: filter type 0, then two pixels a byte
    for (std::size_t y = 0; y < h; ++y) {
        // Steps over the filter byte, which keeps its 0. At a width of 320, rows are 161 bytes
        // apart and hold 160 bytes of pixels.
        uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        const uint8_t* src = view.pixels + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            uint8_t c = src[x] & 15u;
            if (view.monochrome && c != 0) c = 15;
            row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 == 0 ? c << 4 : c));
        }
    }
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {4, 3, 0, 0, 0});  // 4 bits, palette, deflate, no filter method, no interlace
    std::vector<uint8_t> palette;
    for (int i = 0; i < 16; ++i) {
        // Entry 0 is looked up through the background colour, so pixels of value 0 show it without
        // being changed.
        graph::Rgb c = graph::paletteColour(static_cast<uint8_t>(i == 0 ? (view.monochrome ? 0 : view.background) : i));
        palette.insert(palette.end(), {c.r, c.g, c.b});
    }
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "PLTE", palette);
    chunk(png, "IDAT", storedZlib(raw));
    chunk(png, "IEND", {});

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may fail to reach the disk only on closing, so this result counts as well.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = std::strerror(errno);
    return ok;
}

}  // namespace host
