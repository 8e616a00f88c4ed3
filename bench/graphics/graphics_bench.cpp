// The graphics library's heavy operations on a full 640x480 screen, beside a
// plain memset of the same bytes: bar should stay within 2x of the memset,
// floodfill within 10x of bar; and a snapshot of such a screen as a PNG.
#include "pc/graphics.h"
#include "pc/machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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

void memset_screen(benchmark::State& state) {
    std::vector<uint8_t> bytes(640 * 480);
    int colour = 0;
    for (auto _ : state) {
        std::memset(bytes.data(), ++colour & 15, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memset_screen);

void bar_screen(benchmark::State& state) {
    start();
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, ++colour & 15);
        bar(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bar_screen);

void floodfill_screen(benchmark::State& state) {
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

void small_font_80_characters(benchmark::State& state) {
    start();
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    setcolor(14);
    const char* text = "Programa Gestion del VideoClub Kiro. Altas, bajas y modificaciones de clientes..";
    for (auto _ : state) {
        outtextxy(0, 100, text);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::strlen(text)));
}
BENCHMARK(small_font_80_characters);

// A snapshot (exit.png) of a screen like the programs' own: a window's
// bevels and bars and some lines of text, written as an indexed PNG.
void snapshot_png(benchmark::State& state) {
    start();
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, 639, 479);
    setfillstyle(SOLID_FILL, 1);
    bar(3, 3, 636, 20);
    setcolor(15);
    rectangle(1, 1, 638, 478);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    for (int y = 40; y < 460; y += 20) outtextxy(20, y, "Programa Gestion del VideoClub Kiro. Altas y bajas");
    const std::string path =
        (std::filesystem::temp_directory_path() / "graphics_bench_snapshot.png").string();
    const Picture& picture = Machine::current().display().picture();
    for (auto _ : state)
        if (!picture.write_png(path)) state.SkipWithError("the snapshot could not be written");
    std::filesystem::remove(path);
}
BENCHMARK(snapshot_png)->Unit(benchmark::kMicrosecond);

} // namespace
