// Reads a palette PNG (a screenshot) back as colour numbers, for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct PngColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const PngColour&) const = default;
};

struct Png {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    std::vector<uint8_t> indices;    // width x height palette indices, row after row
    std::vector<PngColour> palette;  // as stored in the file

    // The index (colour number) at a pixel; throws std::out_of_range outside the picture.
    uint8_t at(int x, int y) const;
    // The colour the pixel shows.
    PngColour colourAt(int x, int y) const;
};

// Throws std::runtime_error naming the file when it is missing, unreadable or
// not a palette PNG.
Png readPngIndices(const std::filesystem::path& path);
inline Png readPng(const std::filesystem::path& path) { return readPngIndices(path); }
