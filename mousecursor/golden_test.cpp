// pindor's text screen compared whole with the pictures in golden/: the
// arrow over the text, after it moved, hidden, and the report line.
#include "golden.h"

#include <gtest/gtest.h>

namespace {

TEST(PindorGolden, TextScreenWithTheArrow) {
    int status = testsupport::expect_screens({SUITE_BIN_DIR "/pindor",
                                              "{mouse:100,50}{wait:300}{shot:arrow}{mouse:413,237}{wait:300}{"
                                              "shot:moved}{enter}{wait:100}{shot:report}"
                                              "h{shot:hidden}{esc}",
                                              {},
                                              SUITE_SOURCE_DIR "/mousecursor/golden"});
    EXPECT_EQ(status, 0);
}

} // namespace
