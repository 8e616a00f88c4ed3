// What the platform's disk calls promise once they return: a cut, a file
// replaced whole and a file removed are on the disk, so a power cut right
// after leaves the files as the call made them. Each call is made by a probe
// run under the crash harness, which builds every state a power cut could
// leave.
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using crashtest::Files;

struct Case {
    const char* name;
    Files before;
    std::string op;
    Files after;
};

const Case cases[] = {
    {"ACut", {{"f", "0123456789"}}, "truncate:f:4", {{"f", "0123"}}},
    {"AFileReplacedWhole", {{"f", "old"}}, "replace:f:new", {{"f", "new"}}},
    {"ANewFile", {}, "replace:f:new", {{"f", "new"}}},
    {"AFileRemoved", {{"f", "x"}, {"g", "y"}}, "remove:f", {{"g", "y"}}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A case's files laid in a scratch folder of its own, and the probe that
// makes its call there.
class DiskCalls : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
        crashtest::lay(scratch.path(), GetParam().before);
    }
    std::vector<std::string> probe() const { return {DISK_PROBE, scratch.path().string(), GetParam().op}; }

    testsupport::Scratch scratch{"dos_disk_test"};
};

TEST_P(DiskCalls, WhatACallDidSurvivesAPowerCutRightAfterIt) {
    auto r = crashtest::record(probe(), {}, scratch.path());
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_TRUE(r.faithful);
    for (const auto& cut : crashtest::power_cuts(r)) {
        if (cut.after != static_cast<int>(r.changes.size())) continue;
        EXPECT_EQ(cut.files, GetParam().after) << cut.how;
    }
}

// Each call reports a failure of any of its steps (the writes, the syncs of
// the file and of its folder, the link and the rename): one that went
// unnoticed would let a program confirm what a power cut may still take.
TEST_P(DiskCalls, EveryFailedStepIsReported) {
    const crashtest::Run clean = crashtest::count_steps(probe(), {});
    ASSERT_GT(clean.steps, 1);
    crashtest::at_every_step(
        clean, {crashtest::Fault::fail_once}, [&] { crashtest::lay(scratch.path(), GetParam().before); },
        [&](crashtest::Fault fault, int step) {
            auto r = crashtest::run(probe(), {}, fault, step);
            ASSERT_TRUE(r.faulted);
            EXPECT_EQ(r.status, 1) << "failed unnoticed";
        });
}

INSTANTIATE_TEST_SUITE_P(Calls, DiskCalls, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& each) {
                             return std::string(each.param.name);
                         });

} // namespace
