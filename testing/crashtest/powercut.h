// Between the tracer and the power-cut model: the check that a recording
// replays to the files the run left.
#pragma once

#include "crashtest.h"

namespace crashtest {

// Whether the recorded changes, applied in order to the files before the
// run, give `after`.
bool replays_to(const Recording& recording, const Files& after);

} // namespace crashtest
