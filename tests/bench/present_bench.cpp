// Presenting a frame: what the window host does on the processor, colour
// numbers to pixels.  Each case is measured beside a memcpy of its own
// output (the least any conversion writing those bytes costs), in the same
// iterations; the counter `ratio` is the conversion's fastest time over the
// copy's fastest (the least disturbed by a busy machine), `mean_ratio` that
// of their means.
#include "window/picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using host::window::Lookup;

std::vector<uint8_t> somePage(int width, int height) {
    std::vector<uint8_t> page(static_cast<std::size_t>(width * height));
    uint32_t x = 12345;
    for (uint8_t& p : page) {
        x = x * 1103515245u + 12345u;
        p = static_cast<uint8_t>(x >> 28);
    }
    return page;
}

// The times of the work measured and of its memcpy, iteration by iteration.
struct Pair {
    Clock::duration work{}, copy{};
    Clock::duration fastestWork = Clock::duration::max(), fastestCopy = Clock::duration::max();
    void add(Clock::duration w, Clock::duration c) {
        work += w;
        copy += c;
        fastestWork = std::min(fastestWork, w);
        fastestCopy = std::min(fastestCopy, c);
    }
    void report(benchmark::State& state, const char* name) const {
        auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
        const auto n = static_cast<double>(state.iterations());
        state.counters[name] = us(fastestWork);
        state.counters["memcpy_us"] = us(fastestCopy);
        state.counters["ratio"] = us(fastestWork) / std::max(1e-6, us(fastestCopy));
        state.counters["mean_ratio"] = us(work) / n / std::max(1e-6, us(copy) / n);
    }
};

// Times work, which writes out, beside a memcpy of out, iteration by
// iteration; reported with the work's counter named name.
template <class Work>
void timeBesideItsCopy(benchmark::State& state, std::vector<uint32_t>& out, const char* name, Work work) {
    std::vector<uint32_t> copy(out.size(), 1);
    Pair pair;
    for (auto _ : state) {
        const auto a = Clock::now();
        work();
        benchmark::ClobberMemory();
        const auto b = Clock::now();
        std::memcpy(copy.data(), out.data(), out.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
        pair.add(b - a, Clock::now() - b);
        benchmark::DoNotOptimize(copy.data());
    }
    pair.report(state, name);
}

// Arguments: adapter (0 colour 640 x 350, 1 monochrome 720 x 348), scale
// across and down, lookup (0 the fastest there is, 1 one at a time).
void BM_PresentConvertPage(benchmark::State& state) {
    const bool monochrome = state.range(0) == 1;
    const int width = monochrome ? 720 : 640, height = monochrome ? 348 : 350;
    const auto sx = static_cast<int>(state.range(1)), sy = static_cast<int>(state.range(2));
    const Lookup lookup = state.range(3) == 1 ? Lookup::Scalar : host::window::fastestLookup();
    const auto page = somePage(width, height);
    const graph::ScreenView view{true, monochrome, width, height, page.data(), 1, 1};
    const std::size_t pixels = static_cast<std::size_t>(width * sx) * static_cast<std::size_t>(height * sy);
    std::vector<uint32_t> out(pixels);
    timeBesideItsCopy(state, out, "convert_us", [&] {
        host::window::convertPage(view, out.data(), static_cast<std::size_t>(width * sx), sx, sy, lookup);
    });
    // The bytes the conversion writes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels * 4));
}
// 1 x 1: a renderer that enlarges; 2 x 2: the enlargement for the window a
// 1024 x 768 screen gets (Xvfb's); 2 x 3 and 3 x 4: without render targets,
// a 960 x 720 window and full screen at 1920 x 1080.
BENCHMARK(BM_PresentConvertPage)
    ->ArgNames({"mono", "sx", "sy", "scalar"})
    ->ArgsProduct({{0, 1}, {1, 2}, {1, 2}, {0, 1}})
    ->Args({0, 2, 3, 0})
    ->Args({0, 3, 4, 0})
    ->Args({1, 3, 4, 0});

// The smooth picture the window host draws itself when it has no graphics
// processor to draw it: the whole picture for a 1024 x 768 screen's window
// (the first frame), beside a memcpy of its pixels.
void BM_PresentDrawPicture(benchmark::State& state) {
    const bool monochrome = state.range(0) == 1;
    const int width = monochrome ? 720 : 640, height = monochrome ? 348 : 350;
    const auto page = somePage(width, height);
    const graph::ScreenView view{true, monochrome, width, height, page.data(), 1, 1};
    const host::window::Box box = host::window::fitPicture(800, 600);
    const host::window::Scale scale = host::window::prescale(width, height, box, 4096);
    const auto pixels = static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h);
    std::vector<uint32_t> out(pixels);
    timeBesideItsCopy(state, out, "draw_us", [&] {
        host::window::drawPicture(view, scale, box.w, box.h, {0, 0, width, height}, out.data(),
                                  static_cast<std::size_t>(box.w));
    });
}
BENCHMARK(BM_PresentDrawPicture)->ArgName("mono")->Arg(0)->Arg(1);

}  // namespace
