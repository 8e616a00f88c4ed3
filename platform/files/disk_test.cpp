// What the platform's disk calls promise once they return: a cut, a file
// replaced whole and a file removed are on the disk, so a power cut right
// after leaves the files as the call made them. Each call is made by a probe
// run under the crash harness, which builds every state a power cut could
// leave.
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using crashtest::Files;

struct Case {
    const char* what;
    Files before;
    std::string op;
    Files after;
};

const Case cases[] = {
    {"a cut", {{"f", "0123456789"}}, "truncate:f:4", {{"f", "0123"}}},
    {"a file replaced whole", {{"f", "old"}}, "replace:f:new", {{"f", "new"}}},
    {"a new file", {}, "replace:f:new", {{"f", "new"}}},
    {"a file removed", {{"f", "x"}, {"g", "y"}}, "remove:f", {{"g", "y"}}},
};

TEST(DiskCalls, WhatACallDidSurvivesAPowerCutRightAfterIt) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Scratch scratch{"dos_disk_test"};
        crashtest::lay(scratch.path(), c.before);
        auto r = crashtest::record({DISK_PROBE, scratch.path().string(), c.op}, {}, scratch.path());
        ASSERT_EQ(r.run.status, 0) << r.run.output;
        ASSERT_TRUE(r.faithful);
        for (const auto& cut : crashtest::power_cuts(r)) {
            if (cut.after != static_cast<int>(r.changes.size())) continue;
            EXPECT_EQ(cut.files, c.after) << cut.how;
        }
    }
}

// Each call reports a failure of any of its steps (the writes, the syncs of
// the file and of its folder, the link and the rename): one that went
// unnoticed would let a program confirm what a power cut may still take.
TEST(DiskCalls, EveryFailedStepIsReported) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Scratch scratch{"dos_disk_test"};
        crashtest::lay(scratch.path(), c.before);
        const std::vector<std::string> probe = {DISK_PROBE, scratch.path().string(), c.op};
        const int steps = crashtest::count_steps(probe, {}).steps;
        ASSERT_GT(steps, 1);
        for (int step = 1; step <= steps; ++step) {
            crashtest::lay(scratch.path(), c.before);
            auto r = crashtest::run(probe, {}, crashtest::Fault::fail_once, step);
            ASSERT_TRUE(r.faulted) << "step " << step;
            EXPECT_EQ(r.status, 1) << "step " << step << " failed unnoticed";
        }
    }
}

} // namespace
