// Presenting one frame in a full-screen window: palette lookup, texture
// upload, scaling (in each of the three ways) and the swap. Needs a display:
// run under  xvfb-run -s "-screen 0 1920x1080x24"  on a server, so that the
// full screen is 1920x1080. The CPU time a frame must stay under 2 ms so a
// 70 Hz program never loses a frame to its own window.
#include "pc/display.h"

#include <benchmark/benchmark.h>

namespace {

void present(benchmark::State& state, pc::Scaling scaling, int width, int height) {
    pc::OutputOptions options;
    options.scaling = scaling;
    options.full_screen = true;
    options.sound = false;
    auto window = pc::make_window_backend(options);
    if (!window->open("present_bench", width, height)) {
        state.SkipWithError("no display for a window");
        return;
    }
    pc::Picture picture(width, height, 256);
    picture.palette() = pc::standard_256_colours();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.set(x, y, static_cast<uint8_t>((x / 8 + y / 8) % 256));
    // The full-screen switch settles over the first few frames.
    for (int i = 0; i < 10; ++i) window->show(picture);
    for (auto _ : state) window->show(picture);
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentSharp640x480(benchmark::State& state) { present(state, pc::Scaling::sharp, 640, 480); }
void BM_PresentSharp320x200(benchmark::State& state) { present(state, pc::Scaling::sharp, 320, 200); }
void BM_PresentFit640x480(benchmark::State& state) { present(state, pc::Scaling::fit, 640, 480); }
void BM_PresentInteger640x480(benchmark::State& state) { present(state, pc::Scaling::integer, 640, 480); }
// CPU time is the program thread's own (what a present takes from the
// program); wall time is reported beside it. Under Xvfb the rasterising is
// done on the processor by Mesa's threads as well, which process_time shows.
#define PRESENT(fn)                                                                                          \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->UseRealTime();                                             \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime()
PRESENT(BM_PresentSharp640x480);
PRESENT(BM_PresentSharp320x200);
PRESENT(BM_PresentFit640x480);
PRESENT(BM_PresentInteger640x480);

} // namespace
