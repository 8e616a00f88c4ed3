// The widget kit's sample screen, with every widget, icon and font, compared
// whole with golden/muestra.png.
#include "golden.h"

#include <gtest/gtest.h>

namespace {

TEST(MuestraGolden, SampleScreen) {
    int status = testsupport::expect_screens(
        {SUITE_BIN_DIR "/muestra", "x{shot:muestra}{esc}", {}, SUITE_SOURCE_DIR "/widgets/demo/golden"});
    EXPECT_EQ(status, 0);
}

} // namespace
