// The timer on a machine of its own: tick rate, the BIOS routine, a program's
// hook chaining to it, and the interrupt flag keeping ticks out.
#include "pc/timer.h"

#include "headless.h"

#include <gtest/gtest.h>

namespace {

// Runs the timer on emulated time: a test advances the machine's clock, each tick that falls due
// raises interrupt 8, and the handler found there moves the count in the data area, which
// Timer::ticks() reads back. Tests put their own handlers on vectors 8 and 1Ch to watch that path.
// A period is about 54925 us, so one second holds 18 ticks.
class TimerTest : public ::testing::Test {
protected:
    // Declared first because the two references below are initialised from it.
    pc::Machine machine{testsupport::headless_settings()};
    pc::Timer& timer = pc::install_timer(machine);
    pc::Cpu& cpu = machine.cpu();

    void run_seconds(double s) { machine.clock().advance_us(uint64_t(s * 1e6)); }
};

TEST_F(TimerTest, TicksAt18Point2HertzCountingInTheBiosDataArea) {
    int user_hook_calls = 0;
    cpu.set_handler(0x1C, [&](pc::Registers&) { ++user_hook_calls; });
    run_seconds(10);
    EXPECT_EQ(timer.ticks(), 182u); // 10 s / 54925.4 us
    EXPECT_EQ(user_hook_calls, 182);
    EXPECT_EQ(&pc::install_timer(machine), &timer) << "one timer a machine";
}

TEST_F(TimerTest, CountWrapsAtMidnightAndSetsTheFlag) {
    // One tick short of the wrap, stored low word first: 1800AFh becomes 00AFh here and 0018h in
    // the next word.
    cpu.memory().write16(pc::Timer::tick_count_at, uint16_t(pc::Timer::ticks_a_day - 1));
    cpu.memory().write16(pc::Timer::tick_count_at + 2, uint16_t((pc::Timer::ticks_a_day - 1) >> 16));
    run_seconds(0.06); // one tick
    EXPECT_EQ(timer.ticks(), 0u);
    EXPECT_EQ(cpu.memory().read8(pc::Timer::midnight_flag_at), 1);
}

TEST_F(TimerTest, HookChainsToThePreviousRoutine) {
    // Must be read before set_handler() replaces the vector, or the address to chain to is lost.
    pc::FarPtr previous = cpu.vector(8);
    int hook_calls = 0;
    uint32_t count_seen_after_chain = 0;
    cpu.set_handler(8, [&](pc::Registers& regs) {
        ++hook_calls;
        // Calls the saved address; raising interrupt 8 here would enter this hook again.
        cpu.call(previous, regs);
        count_seen_after_chain = timer.ticks();
    });
    run_seconds(1);
    EXPECT_EQ(hook_calls, 18);
    EXPECT_EQ(timer.ticks(), 18u);
    EXPECT_EQ(count_seen_after_chain, 18u) << "the BIOS routine ran inside the hook";

    cpu.set_vector(8, previous); // unhooked: the BIOS routine alone goes on
    run_seconds(1);
    EXPECT_EQ(hook_calls, 18);
    EXPECT_EQ(timer.ticks(), 36u);
}

TEST_F(TimerTest, ClearedInterruptFlagHoldsTheTick) {
    cpu.cli();
    run_seconds(1);
    EXPECT_EQ(timer.ticks(), 0u) << "no tick while interrupts are disabled";
    cpu.sti();
    machine.clock().run_due();
    // Only a lower bound: the test does not fix how many of the 18 ticks that fell due are made
    // up.
    EXPECT_GE(timer.ticks(), 1u) << "the held tick is taken once interrupts are enabled";
    uint32_t after_release = timer.ticks();
    run_seconds(1);
    EXPECT_EQ(timer.ticks(), after_release + 18u);
}

TEST(TimerGoing, GivesVector8BackAndFreesItsRoutine) {
    pc::Machine machine{testsupport::headless_settings()};
    pc::Cpu& cpu = machine.cpu();
    int earlier_calls = 0;
    cpu.set_handler(8, [&](pc::Registers&) { ++earlier_calls; });
    const pc::FarPtr earlier = cpu.vector(8);
    pc::FarPtr bios;
    {
        pc::Timer timer(machine);
        bios = cpu.vector(8);
        EXPECT_NE(bios, earlier);
        machine.clock().advance_us(1000000);
        EXPECT_EQ(timer.ticks(), 18u);
        // The timer's routine does not chain to the handler it displaced.
        EXPECT_EQ(earlier_calls, 0);
    }
    EXPECT_EQ(cpu.vector(8), earlier);
    machine.clock().advance_us(1000000);
    EXPECT_EQ(earlier_calls, 0) << "no tick once the timer has gone";
    pc::Registers regs;
    cpu.call(bios, regs); // a stale address does nothing
    // Still the 18 counted before; a live routine would have made it 19.
    EXPECT_EQ(cpu.memory().read16(pc::Timer::tick_count_at), 18u);
}

} // namespace
