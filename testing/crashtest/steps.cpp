// The walk of every fault over every step of a run, for the crash tests of
// each program: the one loop they share, with its trace and its stop at the
// first fatal failure. Apart from the rest of the harness because it reports
// through GoogleTest, which the benchmarks do not link.
#include "crashtest.h"

#include <gtest/gtest.h>

#include <string>

namespace crashtest {

namespace {

// What happens at `step`, in words, for the trace of a failure.
std::string what(Fault fault, int step) {
    const std::string n = std::to_string(step);
    switch (fault) {
    case Fault::none:
        break;
    case Fault::kill:
        return "killed at change " + n;
    case Fault::fail_once:
        return "change " + n + " fails";
    case Fault::fail_all:
        return "change " + n + " and every later one fail";
    case Fault::fail_read:
        return "read " + n + " fails";
    }
    return "no fault at change " + n;
}

} // namespace

void at_every_step(const Run& clean, std::initializer_list<Fault> faults, const std::function<void()>& lay,
                   const std::function<void(Fault, int)>& step) {
    for (Fault fault : faults) {
        const int steps = fault == Fault::fail_read ? clean.reads : clean.steps;
        for (int at = 1; at <= steps; ++at) {
            SCOPED_TRACE(what(fault, at));
            lay();
            step(fault, at);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

} // namespace crashtest
