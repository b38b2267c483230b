// khosop-icon: the desktop icons, drawn from the title picture's own pixels.
// The program's picture reader puts TITLE2.FIG on a page; the answer sheet
// and its pencil are cut out of it, the picture's background colours made
// transparent, and the cut-out centred on a square of Canvas pixels.  That
// square is written as PNG icons of the usual sizes (box-filtered, so every
// size is the same picture) and as an SVG of one path per colour.
//
//   khosop-icon TITLE2.FIG OUTDIR
//
// writes OUTDIR/khosop-N.png for each N of Sizes, OUTDIR/khosop.svg, and
// OUTDIR/khosop.ico (the PNGs of IcoSizes in one Windows icon file, as a
// web server gives /favicon.ico).
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos.h"
#include "graph.h"
#include "ui/display.h"
#include "ui/screen_image.h"

namespace fs = std::filesystem;

namespace {

// Where the program puts the title picture, and the part of it cut out: the
// sheet with its shadow and the pencil up to its eraser.
constexpr int PictureLeft = 198, PictureTop = 120;
constexpr int CutLeft = 10, CutTop = 0, CutWidth = 80, CutHeight = 98;
constexpr int Canvas = 128;
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int IcoSizes[] = {16, 32, 48};

// The picture's background (its bands and frame) becomes transparent.
bool background(uint8_t colour) { return colour == 1 || colour == 3 || colour == 9 || colour == 11; }

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // colour premultiplied by alpha
};

// The canvas: colour numbers, -1 where transparent.
using Square = std::array<std::array<int, Canvas>, Canvas>;

Square cutOut() {
    Square sq;
    for (auto& row : sq) row.fill(-1);
    constexpr int left = (Canvas - CutWidth) / 2, top = (Canvas - CutHeight) / 2;
    for (int y = 0; y < CutHeight; ++y)
        for (int x = 0; x < CutWidth; ++x) {
            uint8_t c = graph::pagePixel(0, PictureLeft + CutLeft + x, PictureTop + CutTop + y);
            if (!background(c)) sq[static_cast<size_t>(top + y)][static_cast<size_t>(left + x)] = c;
        }
    return sq;
}

Rgba colourOf(int c) {
    if (c < 0) return {};
    graph::Rgb rgb = graph::paletteColour(static_cast<uint8_t>(c));
    return {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1.0};
}

// The square scaled to size x size with a box filter: each icon pixel is the
// average of the canvas area it covers.
std::vector<uint8_t> scaled(const Square& sq, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size * size * 4));
    const double step = static_cast<double>(Canvas) / size;
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            double x0 = ox * step, x1 = x0 + step, y0 = oy * step, y1 = y0 + step;
            Rgba sum;
            for (int sy = static_cast<int>(y0); sy < y1 && sy < Canvas; ++sy)
                for (int sx = static_cast<int>(x0); sx < x1 && sx < Canvas; ++sx) {
                    double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                               (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
                    Rgba c = colourOf(sq[static_cast<size_t>(sy)][static_cast<size_t>(sx)]);
                    sum.r += c.r * w;
                    sum.g += c.g * w;
                    sum.b += c.b * w;
                    sum.a += c.a * w;
                }
            double area = step * step;
            uint8_t* p = &out[static_cast<size_t>((oy * size + ox) * 4)];
            auto byte = [](double v) { return static_cast<uint8_t>(v * 255.0 + 0.5); };
            if (sum.a > 0) {
                p[0] = byte(sum.r / sum.a);
                p[1] = byte(sum.g / sum.a);
                p[2] = byte(sum.b / sum.a);
            }
            p[3] = byte(std::min(1.0, sum.a / area));
        }
    return out;
}

bool writePng(const fs::path& path, const std::vector<uint8_t>& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "khosop-icon: %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

std::vector<uint8_t> pngOf(const std::vector<uint8_t>& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr) == 0) return {};
    std::vector<uint8_t> png(bytes);
    if (png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr) == 0) return {};
    png.resize(bytes);
    return png;
}

// An icon file of PNG images: its header, one directory entry an image
// (width, height, colours, reserved, planes, bits a pixel, size, offset),
// then the PNGs; all little-endian.
std::vector<uint8_t> icoOf(const std::vector<std::vector<uint8_t>>& pngs, const std::vector<int>& sizes) {
    std::vector<uint8_t> out;
    auto put16 = [&out](std::size_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put32 = [&out](std::size_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    constexpr std::size_t HeaderBytes = 6, EntryBytes = 16;
    put16(0);
    put16(1);
    put16(pngs.size());
    std::size_t offset = HeaderBytes + EntryBytes * pngs.size();
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const auto side = static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]);
        out.insert(out.end(), {side, side, 0, 0});
        put16(1);
        put16(32);
        put32(pngs[i].size());
        put32(offset);
        offset += pngs[i].size();
    }
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return out;
}

bool writeFile(const fs::path& path, const std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "khosop-icon: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

// One path per colour, each row's runs of that colour as unit-high rectangles.
std::string svgOf(const Square& sq) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(Canvas) + "\" height=\"" + std::to_string(Canvas) + "\" viewBox=\"0 0 " +
        std::to_string(Canvas) + " " + std::to_string(Canvas) + "\" shape-rendering=\"crispEdges\">\n";
    for (int c = 0; c < 16; ++c) {
        std::string d;
        for (int y = 0; y < Canvas; ++y)
            for (int x = 0; x < Canvas;) {
                if (sq[static_cast<size_t>(y)][static_cast<size_t>(x)] != c) {
                    ++x;
                    continue;
                }
                int run = 0;
                while (x + run < Canvas && sq[static_cast<size_t>(y)][static_cast<size_t>(x + run)] == c) ++run;
                d += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) + "v1h-" +
                     std::to_string(run) + "z";
                x += run;
            }
        if (d.empty()) continue;
        graph::Rgb rgb = graph::paletteColour(static_cast<uint8_t>(c));
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
        svg += std::string("<path fill=\"") + fill + "\" d=\"" + d + "\"/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: khosop-icon TITLE2.FIG OUTDIR\n");
        return 2;
    }
    std::error_code ec;
    fs::path picture = fs::absolute(argv[1], ec);
    fs::path outDir = fs::absolute(argv[2], ec);
    fs::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "khosop-icon: %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    if (fs::file_size(picture, ec) != TitlePictureSize) {
        std::fprintf(stderr, "khosop-icon: %s is not a title picture of %d bytes\n", argv[1], TitlePictureSize);
        return 1;
    }
    // The reader takes DOS names of at most 79 characters: read it from its own folder.
    if (chdir(picture.parent_path().c_str()) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    graph::setInstalledAdapter(graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    graph::SetActivePage(0);
    clearView();
    try {
        showPicture(PictureLeft, PictureTop, picture.filename().c_str());
    } catch (const dos::ProgramExit&) {
        std::fprintf(stderr, "khosop-icon: %s cannot be read\n", argv[1]);
        return 1;
    }
    Square sq = cutOut();
    graph::CloseGraph();

    for (int size : Sizes)
        if (!writePng(outDir / ("khosop-" + std::to_string(size) + ".png"), scaled(sq, size), size)) return 1;
    std::vector<std::vector<uint8_t>> pngs;
    const std::vector<int> icoSizes(std::begin(IcoSizes), std::end(IcoSizes));
    for (int size : icoSizes) {
        pngs.push_back(pngOf(scaled(sq, size), size));
        if (pngs.back().empty()) {
            std::fprintf(stderr, "khosop-icon: the %d-pixel image cannot be made\n", size);
            return 1;
        }
    }
    const std::vector<uint8_t> ico = icoOf(pngs, icoSizes);
    const std::string svg = svgOf(sq);
    if (!writeFile(outDir / "khosop.svg", svg) ||
        !writeFile(outDir / "khosop.ico", std::string_view(reinterpret_cast<const char*>(ico.data()), ico.size())))
        return 1;
    return 0;
}
