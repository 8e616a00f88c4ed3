// kobran4's frames compared whole with the pictures in golden/: each of the
// five parts at three angles as the cube turns, so that faces, edges and
// shading seen only past the starting angle are checked too.
#include "golden.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Kobran4Golden, FiveFramesAtThreeAnglesEach) {
    std::string keys = "x"; // past the intro
    for (const char* part : {"depth", "flat", "gouraud", "texture", "envmap"}) {
        std::string p = part;
        keys += "{wait:400}{shot:" + p + "_1}{wait:700}{shot:" + p + "_2}{wait:900}{shot:" + p + "_3}n";
    }
    int status =
        testsupport::expect_screens({SUITE_BIN_DIR "/kobran4", keys, {}, SUITE_SOURCE_DIR "/demo3d/golden"});
    EXPECT_EQ(status, 0);
}

} // namespace
