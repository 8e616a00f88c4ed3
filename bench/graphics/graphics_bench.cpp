// The graphics library's heavy operations on a full 640x480 screen, beside a
// plain memset of the same bytes: bar should stay within 2x of the memset,
// floodfill within 10x of bar.
#include "pc/graphics.h"
#include "pc/machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace pc;

void start() {
    static bool started = [] {
        setenv("VPC_DISPLAY", "headless", 0);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "c:\\tc\\bgi");
        return graphresult() == grOk;
    }();
    if (!started) std::abort();
}

void memset_screen(benchmark::State &state) {
    std::vector<uint8_t> bytes(640 * 480);
    int colour = 0;
    for (auto _ : state) {
        std::memset(bytes.data(), ++colour & 15, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memset_screen);

void bar_screen(benchmark::State &state) {
    start();
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, ++colour & 15);
        bar(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bar_screen);

void floodfill_screen(benchmark::State &state) {
    start();
    setfillstyle(SOLID_FILL, 1);
    bar(0, 0, 639, 479);
    int colour = 1;
    for (auto _ : state) {
        // Alternate between two fill colours, none of them the border (15),
        // so every round fills the whole screen again.
        colour = colour == 1 ? 2 : 1;
        setfillstyle(SOLID_FILL, colour);
        floodfill(320, 240, 15);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floodfill_screen);

void small_font_80_characters(benchmark::State &state) {
    start();
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    setcolor(14);
    const char *text = "Programa Gestion del VideoClub Kiro. Altas, bajas y modificaciones de clientes..";
    for (auto _ : state) {
        outtextxy(0, 100, text);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::strlen(text)));
}
BENCHMARK(small_font_80_characters);

} // namespace
