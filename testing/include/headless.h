// A machine's settings for a test of the platform or of a program's code run
// in the test's own process: no window, and program time only, so that no
// wait of the test takes real time.
#pragma once

#include "pc/settings.h"

namespace testsupport {

inline pc::Settings headless_settings() {
    pc::Settings s;
    s.headless = true;
    s.speed = pc::Speed::instant;
    return s;
}

} // namespace testsupport
