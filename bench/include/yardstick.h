// How a benchmark reads against its yardstick, the least the same work can
// cost, measured in the same loop (a minimal program, /bin/true, one bar
// over the screen).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Over the run's iterations: the yardstick's time per iteration as the
// counter `name`, in `per_second` units a second (1e3 for "..._ms", 1e6 for
// "..._us"), and "ratio", the time measured over the yardstick's. Nothing
// when no iteration ran or the yardstick took no time.
inline void against_yardstick(benchmark::State& state, const char* name, double per_second, double measured_s,
                              double yardstick_s) {
    if (state.iterations() == 0 || yardstick_s <= 0) return;
    state.counters[name] = yardstick_s * per_second / double(state.iterations());
    state.counters["ratio"] = measured_s / yardstick_s;
}

} // namespace bench
