// Drawing a full line of text and the whole main screen, each against a copy
// of one page in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graph.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "support/fake_host.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"

namespace {

void startColourGraphics() {
    graph::setInstalledAdapter(graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
}

void BM_PageCopy(benchmark::State& state) {
    std::vector<uint8_t> from(640 * 350, 3), to(640 * 350);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PageCopy);

// A question line as wide as the screen: 80 cells of Thai with its marks and
// stacking marks, from x 0 to x 639, nothing clipped.
void BM_DrawThaiLine80(benchmark::State& state) {
    startColourGraphics();
    constexpr auto sample = thai("ข้อใดต่อไปนี้คือเมืองหลวงของประเทศไทย ที่ตั้งของพระบรมมหาราชวังและวัดพระแก้ว ");
    FixedString<160> line;
    for (uint16_t i = 0;; i = static_cast<uint16_t>((i + 1) % sample.length)) {
        line.push(sample.codes[i]);
        if (charset::cellCount(line) > 80) {
            line.pop();
            break;
        }
    }
    if (charset::cellCount(line) != 80) state.SkipWithError("the line is not 80 cells");
    for (auto _ : state) {
        setDrawColour(14);
        drawText(0, 45, line);
        benchmark::ClobberMemory();
    }
    state.SetLabel("vs BM_PageCopy");
}
BENCHMARK(BM_DrawThaiLine80);

void BM_DrawMainScreen(benchmark::State& state) {
    installFakeHost();
    startColourGraphics();
    testFileName.assign("TEST1.TST");
    menuItem = 1;
    for (auto _ : state) {
        drawMainScreen();
        benchmark::ClobberMemory();
    }
    state.SetLabel("vs BM_PageCopy");
    removeFakeHost();
}
BENCHMARK(BM_DrawMainScreen);

}  // namespace
