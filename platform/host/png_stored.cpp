/*
 * Builds PNG files in memory with its own CRC-32, Adler-32 and stored deflate blocks, and writes
 * byte vectors to disk. The palette and truecolour builders lay out raw rows, each led by a filter
 * byte, and hand them to one assembler that emits the signature, header, optional palette, data
 * and end chunks. The screenshot path turns a screen view into sixteen colours and masked indices,
 * then goes through the 4-bit palette builder and the file writer. Builders answer sizes that do
 * not fit with an empty vector; the file functions answer failure with false and a message.
 */
#include "png_stored.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// The CRC-32 of PNG chunks: reflected polynomial, all ones at the start, inverted at the end. The
// table is built on the first call and kept.
uint32_t crc32(const uint8_t* data, std::size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// High byte first, as PNG lengths, CRCs and the zlib checksum need it: 640 goes out as 00 00 02
// 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is in place, because the CRC covers the type and the data but not the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks, at most 65535 bytes each.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // The body runs once even for empty input, since the stream needs a final block. 70000 bytes
    // give blocks of 65535 and 4465, only the second marked last.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length's complement follows the length, both low byte first, unlike the numbers
        // put32 writes.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes. The remainder at each step keeps both sums within 16
    // bits, so they do not overlap when joined below.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

// raw: each row its filter type (0, none), then the row's bytes.
std::vector<uint8_t> png(int width, int height, uint8_t bits, uint8_t colourType, const std::vector<PngRgb>& palette,
                         const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {bits, colourType, 0, 0, 0});  // deflate, no filter method, no interlace
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(out, "IHDR", header);
    // The palette must come before the image data; truecolour images pass none and get no such
    // chunk.
    if (!palette.empty()) {
        std::vector<uint8_t> entries;
        for (const PngRgb& c : palette) entries.insert(entries.end(), {c.r, c.g, c.b});
        chunk(out, "PLTE", entries);
    }
    chunk(out, "IDAT", storedZlib(raw));
    chunk(out, "IEND", {});
    return out;
}

// The signs are tested before the casts, so a negative size cannot turn into a huge count.
bool fits(int width, int height, std::size_t values) {
    return width > 0 && height > 0 && values == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

std::vector<uint8_t> storedPalettePng(int width, int height, int bits, const std::vector<PngRgb>& palette,
                                      const std::vector<uint8_t>& indices) {
    if (!fits(width, height, indices.size()) || (bits != 1 && bits != 2 && bits != 4 && bits != 8) || palette.empty() ||
        palette.size() > (std::size_t{1} << bits))
        return {};
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto b = static_cast<std::size_t>(bits);
    // Rows end on whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes.
    const std::size_t rowBytes = (w * b + 7) / 8;
    const unsigned mask = (1u << bits) - 1;
    // Zero filling sets every row's filter byte and clears the pixel bits that are ORed in below.
    std::vector<uint8_t> raw((rowBytes + 1) * h, 0);
    for (std::size_t y = 0; y < h; ++y) {
        uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        for (std::size_t x = 0; x < w; ++x) {
            // The leftmost pixel in the highest bits.
            const std::size_t bit = x * b;
            // With 2 bits a pixel, x = 5 starts at bit 10: byte 1, shift 8 - 2 - 2 = 4.
            const unsigned shift = static_cast<unsigned>(8 - b - bit % 8);
            row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (indices[y * w + x] & mask) << shift);
        }
    }
    return png(width, height, static_cast<uint8_t>(bits), 3, palette, raw);
}

std::vector<uint8_t> storedRgbPng(int width, int height, const std::vector<uint32_t>& pixels) {
    if (!fits(width, height, pixels.size())) return {};
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<uint8_t> raw;
    raw.reserve(h * (1 + 3 * w));
    for (std::size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (std::size_t x = 0; x < w; ++x) {
            const uint32_t p = pixels[y * w + x];
            raw.insert(raw.end(),
                       {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
        }
    }
    return png(width, height, 8, 2, {}, raw);
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok) error = std::strerror(errno);
    // Closing flushes buffered bytes, so it can fail after a good write. An earlier write error
    // keeps its own message.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    return ok;
}

bool writeScreenPngStored(const std::string& path, const graph::ScreenView& view, std::string& error) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        error = "no screen to write";
        return false;
    }
    std::vector<PngRgb> palette;
    for (int i = 0; i < 16; ++i) {
        const graph::Rgb c =
            graph::paletteColour(static_cast<uint8_t>(i == 0 ? (view.monochrome ? 0 : view.background) : i));
        palette.push_back({c.r, c.g, c.b});
    }
    const std::size_t count = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    std::vector<uint8_t> indices(view.pixels, view.pixels + count);
    // Works on a copy, so the view's own pixels stay as they are. Monochrome folds each nonzero
    // colour to 15.
    for (uint8_t& c : indices) {
        c &= 15u;
        if (view.monochrome && c != 0) c = 15;
    }
    return writeFileBytes(path, storedPalettePng(view.width, view.height, 4, palette, indices), error);
}

}  // namespace host
