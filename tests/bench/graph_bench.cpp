// A full-page Bar against copying one page of bytes: the fill should be close to memory speed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graph.h"

namespace {

void startColourGraphics() {
    graph::setInstalledAdapter(graph::Adapter::Vga);
    int16_t driver = graph::VGA, mode = graph::VGAMed;
    graph::InitGraph(driver, mode, "");
}

void BM_BarFullPage(benchmark::State& state) {
    startColourGraphics();
    uint16_t colour = 0;
    for (auto _ : state) {
        graph::SetFillStyle(graph::SolidFill, colour);
        graph::Bar(0, 0, 639, 349);
        colour = static_cast<uint16_t>((colour + 1) & 15);
        benchmark::DoNotOptimize(graph::visibleScreen().pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 350);
    state.SetLabel("vs BM_MemcpyPage");
}
BENCHMARK(BM_BarFullPage);

// Rows one by one: the monochrome layout viewport starts at x 40.
void BM_BarMonoLayoutViewport(benchmark::State& state) {
    graph::setInstalledAdapter(graph::Adapter::Hercules);
    int16_t driver = graph::HercMono, mode = graph::HercMonoHi;
    graph::InitGraph(driver, mode, "");
    graph::SetViewPort(40, 0, 719, 347, true);
    uint16_t colour = 0;
    for (auto _ : state) {
        graph::SetFillStyle(graph::SolidFill, colour);
        graph::Bar(0, 0, 639, 347);
        colour ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 348);
}
BENCHMARK(BM_BarMonoLayoutViewport);

void BM_MemcpyPage(benchmark::State& state) {
    std::vector<uint8_t> from(640 * 350, 7), to(640 * 350);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 350);
}
BENCHMARK(BM_MemcpyPage);

// The panels' typical work: a bevelled polygon of a button, for scale.
void BM_FillPolyBevel(benchmark::State& state) {
    startColourGraphics();
    const graph::PointType light[] = {{100, 100}, {300, 100}, {298, 102}, {102, 102}, {102, 138}, {100, 140}};
    for (auto _ : state) {
        graph::FillPoly(6, light);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPolyBevel);

}  // namespace

// All benchmark files make one program: this main is weak so that another
// file's BENCHMARK_MAIN() takes its place.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
