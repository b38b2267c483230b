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

void BM_DrawText160(benchmark::State& state) {
    startColourGraphics();
    // Thai with marks and stacking marks, as a question line is.
    constexpr auto sample = thai("ข้อใดต่อไปนี้คือเมืองหลวงของประเทศไทย ที่ตั้งของพระบรมมหาราชวังและวัดพระแก้ว ");
    FixedString<160> line;
    while (line.length < 160) line.append(sample);
    for (auto _ : state) {
        setDrawColour(14);
        drawText(0, 45, line);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawText160);

void BM_DrawMainScreen(benchmark::State& state) {
    installFakeHost();
    startColourGraphics();
    testFileName.assign("TEST1.TST");
    menuItem = 1;
    for (auto _ : state) {
        drawMainScreen();
        benchmark::ClobberMemory();
    }
    removeFakeHost();
}
BENCHMARK(BM_DrawMainScreen);

}  // namespace
