// Presenting one 640x480 frame in the window: palette lookup, texture upload,
// scaling and the swap. Needs a display (run under xvfb-run on a server).
#include "pc/display.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PresentFrame640x480(benchmark::State& state) {
    auto window = pc::make_window_backend();
    if (!window->open("present_bench", 640, 480)) {
        state.SkipWithError("no display for a window");
        return;
    }
    pc::Picture picture(640, 480, 16);
    picture.palette() = pc::standard_16_colours();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) picture.set(x, y, static_cast<uint8_t>((x / 40 + y / 30) % 16));
    for (auto _ : state) window->show(picture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentFrame640x480)->Unit(benchmark::kMicrosecond);

} // namespace
