// Golden pictures: a screen compared pixel for pixel (palette indices and
// palette) with an indexed PNG committed beside the test. On a difference
// the test fails and leaves NAME.actual.png and NAME.diff.png (differing
// pixels in red over the golden dimmed) in build/golden-failures/.
//
// After an intended change of a picture, `make goldens` (which runs the
// golden tests with SUITE_REGENERATE_GOLDENS=1) writes every golden whose
// picture changed; look at them before committing them. See testing/README.md.
#pragma once

#include "pc/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// `actual` against the golden PNG at `golden` (a path in the source tree).
::testing::AssertionResult matches_golden(const pc::Picture& actual, const std::string& golden);

// A program run headless through a key script whose every {shot:NAME} is
// compared with NAME.png in `golden_dir`. When the script runs out before
// the program ends, the program writes exit.png with its last screen and
// ends with status 3: then exit.png is compared with exit.png there too.
// A script that runs out on a screen it shot names that shot in `ends_on`,
// and the two goldens must then hold the same picture.
struct Screens {
    std::string program;               // its path
    std::string keys;                  // VPC_KEYS
    std::vector<std::string> env = {}; // further settings, "NAME=VALUE"
    std::string golden_dir;
    std::string ends_on = {}; // the NAME of the script's last {shot:NAME}, when exit.png is that screen
};

// Runs it and checks every picture (one failure per picture that differs);
// answers the program's exit status.
int expect_screens(const Screens& screens);

} // namespace testsupport
