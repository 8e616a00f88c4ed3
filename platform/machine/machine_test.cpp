// The machine's own services: the clock and its events, the key script run
// in the machine's time, the wall clock setting.
#include "headless.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Clock, InstantEventsRunInOrderAtTheirTimes) {
    Clock clock(Speed::instant);
    std::vector<std::pair<char, uint64_t>> seen;
    clock.every_us(1000, [&] { seen.push_back({'a', clock.now_us()}); });
    clock.every_us(2500, [&] { seen.push_back({'b', clock.now_us()}); });
    // One advance fires all seven events, and each callback sees its own due time on the clock,
    // not the target. At 5000 both are due, and the one registered first runs first.
    clock.advance_to_us(5000);
    std::vector<std::pair<char, uint64_t>> expected = {{'a', 1000}, {'a', 2000}, {'b', 2500}, {'a', 3000},
                                                       {'a', 4000}, {'a', 5000}, {'b', 5000}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(clock.now_us(), 5000u);
}

TEST(Clock, HeldEventsWaitForRelease) {
    Clock clock(Speed::instant);
    int ticks = 0;
    clock.every_us(1000, [&] { ++ticks; });
    clock.hold_events(true);
    clock.advance_to_us(3500);
    EXPECT_EQ(ticks, 0);
    // Events at 1000, 2000 and 3000 fell due during the hold. Releasing it runs all three before
    // the call returns, with no further advance.
    clock.hold_events(false);
    EXPECT_EQ(ticks, 3);
}

TEST(ScriptedKeys, ScriptKeysComeInOrderAndWaitsHoldThemBack) {
    Machine m(testsupport::headless_settings());
    std::string error;
    m.set_key_script(*parse_key_script("a{wait:100}{up}{mouse:3,4}b", error));
    EXPECT_EQ(m.read_key(), 'a');
    // Polls see nothing until 100 ms of program time have passed; each empty
    // poll moves the clock by 1 ms.
    int empty_polls = 0;
    while (!m.poll_key()) ++empty_polls;
    EXPECT_EQ(empty_polls, 100);
    EXPECT_EQ(m.read_key(), 0);
    EXPECT_EQ(m.read_key(), 72);
    EXPECT_EQ(m.read_key(), 'b');
    EXPECT_EQ(m.pointer_x(), 3);
    EXPECT_EQ(m.pointer_y(), 4);
}

TEST(ScriptedKeys, BlockingReadJumpsToTheEndOfAWait) {
    Machine m(testsupport::headless_settings());
    std::string error;
    m.set_key_script(*parse_key_script("{wait:2000}x", error));
    EXPECT_EQ(m.read_key(), 'x');
    EXPECT_EQ(m.clock().now_us(), 2000000u);
}

TEST(ScriptedKeys, HeadlessRunEndsWithStatus3WhenTheScriptIsUsedUp) {
    EXPECT_EXIT(
        {
            Machine m(testsupport::headless_settings());
            std::string error;
            m.set_key_script(*parse_key_script("q", error));
            m.read_key();
            m.read_key();
        },
        testing::ExitedWithCode(3), "");
}

// A script's snapshot that cannot be written (a name longer than the host
// takes, a folder gone since the start) is said on standard error and ends
// the run with status 2, not with the normal end of a script.
TEST(ScriptedKeys, SnapshotThatCannotBeWrittenEndsTheRunWithStatus2) {
    testsupport::Scratch scratch{"machine_shot"};
    const struct {
        std::string folder, name;
    } cases[] = {{scratch.path().string(), std::string(300, 'a')}, {(scratch / "gone").string(), "menu"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Settings s = testsupport::headless_settings();
                s.shots_dir = c.folder;
                Machine m(s);
                m.display().set_mode("640x480x16", 640, 480, 16);
                std::string error;
                m.set_key_script(*parse_key_script("{shot:" + c.name + "}q", error));
                m.read_key();
                m.read_key();
            },
            testing::ExitedWithCode(2), "cannot write the snapshot .*" + c.name.substr(0, 20));
    }
    EXPECT_TRUE(testsupport::names_in(scratch.path()).empty());
}

// The variable is set in the child process only, so other tests never see it. The text goes to
// stderr because that is the stream EXPECT_EXIT matches against its pattern.
TEST(Time, ClockSettingStartsTheWallClock) {
    // VPC_CLOCK is read by the process's machine; checked end to end through
    // ctime's text.
    EXPECT_EXIT(
        {
            setenv("VPC_CLOCK", "1995-03-07T09:05:01", 1);
            std::time_t t = pc::time();
            std::fputs(pc::ctime(&t), stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Tue Mar  7 09:05:01 1995\n");
}

} // namespace
} // namespace pc
