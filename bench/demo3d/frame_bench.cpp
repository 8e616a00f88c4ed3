// kobran4's frames without the retrace wait: per shading mode one whole frame
// (transforms, clear, draw, copy to the screen), beside a bare clear-and-copy
// frame. "px" is the mean number of pixels a frame draws, "per_px" the time
// per drawn pixel.
#include "kobran4.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace kobran4;

std::vector<uint8_t> screen(screen_bytes);

void prepare() {
    static bool done = false;
    if (done) return;
    make_phong_map(phong_map.data());
    build_trig_table();
    init_object();
    set_light(0, 0, -100, 0, 0, 0);
    done = true;
}

// Pixels one turn of the cube draws on average (255 is never drawn).
double mean_pixels(void (*draw)()) {
    int32_t ax = 0, ay = 0, az = 0;
    double total = 0;
    for (int frame = 0; frame < 360; ++frame) {
        transform_frame(ax, ay, az);
        clear_buffer(255, virtual_screen.data());
        draw();
        for (uint8_t b : virtual_screen) total += b != 255;
    }
    return total / 360;
}

void frame(benchmark::State& state, void (*draw)()) {
    prepare();
    double pixels = mean_pixels(draw);
    int32_t ax = 0, ay = 0, az = 0;
    for (auto _ : state) {
        transform_frame(ax, ay, az);
        clear_buffer(0, virtual_screen.data());
        draw();
        std::memcpy(screen.data(), virtual_screen.data(), screen_bytes); // the flip's copy
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.counters["px"] = pixels;
    state.counters["per_px"] = benchmark::Counter(pixels * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bare_frame(benchmark::State& state) {
    for (auto _ : state) {
        clear_buffer(0, virtual_screen.data());
        std::memcpy(screen.data(), virtual_screen.data(), screen_bytes); // the flip's copy
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void zshaded() { draw_zshaded(virtual_screen.data(), -50, 20, 20); }
void flat() { draw_flat(virtual_screen.data(), 30); }
void gouraud() { draw_gouraud(virtual_screen.data(), 63); }
void textured() { draw_textured(phong_map.data(), virtual_screen.data()); }
void envmapped() { draw_envmapped(phong_map.data(), virtual_screen.data()); }

BENCHMARK(bare_frame);
BENCHMARK_CAPTURE(frame, zshaded, zshaded);
BENCHMARK_CAPTURE(frame, flat, flat);
BENCHMARK_CAPTURE(frame, gouraud, gouraud);
BENCHMARK_CAPTURE(frame, textured, textured);
BENCHMARK_CAPTURE(frame, envmapped, envmapped);

} // namespace
