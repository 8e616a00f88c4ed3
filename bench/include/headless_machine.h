// The machine of a benchmark that runs a program's code in its own process:
// no window, and program time only, so that no wait of the program costs
// real time.
#pragma once

#include <cstdlib>

namespace bench {

// Call before the machine's first use, which reads the settings.
inline void headless_machine() {
    ::setenv("VPC_DISPLAY", "headless", 1);
    ::setenv("VPC_SPEED", "instant", 1);
}

} // namespace bench
