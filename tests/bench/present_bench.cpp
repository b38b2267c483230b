// Presenting a frame: what the window host does on the processor, colour
// numbers to pixels; BM_MemcpyPage beside it copies one page for scale.
#include "window/picture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Width = 640, Height = 350;

std::vector<uint8_t> somePage() {
    std::vector<uint8_t> page(static_cast<std::size_t>(Width * Height));
    uint32_t x = 12345;
    for (uint8_t& p : page) {
        x = x * 1103515245u + 12345u;
        p = static_cast<uint8_t>(x >> 28);
    }
    return page;
}

graph::ScreenView viewOf(const std::vector<uint8_t>& page) { return {true, false, Width, Height, page.data(), 1, 1}; }

void BM_PresentConvertPage(benchmark::State& state) {
    const auto page = somePage();
    const auto sx = static_cast<int>(state.range(0)), sy = static_cast<int>(state.range(1));
    std::vector<uint32_t> out(static_cast<std::size_t>(Width * sx * Height * sy));
    for (auto _ : state) {
        host::window::convertPage(viewOf(page), out.data(), static_cast<std::size_t>(Width * sx), sx, sy);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Width * Height);
}
// 1 x 1: the renderer enlarges; 2 x 3 and 3 x 4: without render targets, for
// a 960 x 720 window and for full screen at 1920 x 1080.
BENCHMARK(BM_PresentConvertPage)->Args({1, 1})->Args({2, 3})->Args({3, 4});

}  // namespace
