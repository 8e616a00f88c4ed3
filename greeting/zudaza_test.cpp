// The greeting is exactly ten bytes, to a pipe and to a file alike.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string zudaza = std::string(SUITE_BIN_DIR) + "/zudaza";

TEST(Zudaza, WritesHolaMundoWithNoLineEnd) {
    testsupport::Result run = testsupport::run({.program = zudaza});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Hola Mundo");
}

TEST(Zudaza, RedirectedToAFileGivesTheSameTenBytes) {
    testsupport::Scratch dir("zudaza");
    auto path = dir / "out.txt";
    ASSERT_EQ(std::system((zudaza + " > " + path.string()).c_str()), 0);
    EXPECT_EQ(testsupport::read_text(path), "Hola Mundo");
}

} // namespace
