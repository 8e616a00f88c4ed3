// The CPU's interrupt side on its own: vectors as far pointers in low
// memory, host routines at far addresses, and the interrupt flag.
#include "pc/cpu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

TEST(InterruptVectors, AreFarPointersAtFourTimesTheirNumberAndDecideWhatRuns) {
    Cpu cpu;
    cpu.set_vector(0x21, FarPtr{0x1234, 0xABCD});
    cpu.set_vector(0xFF, FarPtr{0x0102, 0x0304});
    // Offset then segment, each low byte first, where a program reads them.
    const std::vector<uint8_t> at_21 = {0x34, 0x12, 0xCD, 0xAB}, at_ff = {0x02, 0x01, 0x04, 0x03};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cpu.memory().read8(0x21 * 4 + i), at_21[i]) << i;
        EXPECT_EQ(cpu.memory().read8(0xFF * 4 + i), at_ff[i]) << i;
    }
    EXPECT_EQ(cpu.vector(0x21), (FarPtr{0x1234, 0xABCD}));
    EXPECT_EQ(cpu.memory().read8(0x20 * 4 + 3), 0) << "the neighbours stay as they were";
    EXPECT_EQ(cpu.memory().read8(0x22 * 4), 0);

    // A program that writes a vector's bytes itself sends the interrupt there.
    std::string calls;
    FarPtr a = cpu.add_routine([&](Registers& r) { calls += 'a', r.ax = 1; });
    FarPtr b = cpu.add_routine([&](Registers& r) { calls += 'b', r.ax = 2; });
    cpu.set_vector(0x08, a);
    Registers regs;
    cpu.interrupt(0x08, regs);
    cpu.memory().write16(0x08 * 4, b.offset);
    cpu.memory().write16(0x08 * 4 + 2, b.segment);
    cpu.interrupt(0x08, regs);
    EXPECT_EQ(calls, "ab");
    EXPECT_EQ(regs.ax, 2);

    // A vector at an address where nothing lives returns at once.
    regs = Registers{};
    regs.ax = 0x4C00;
    cpu.set_vector(0x60, FarPtr{0x0200, 0x1000});
    cpu.interrupt(0x60, regs);
    cpu.interrupt(0x61, regs); // never set: 0000:0000
    EXPECT_EQ(regs.ax, 0x4C00);
    EXPECT_EQ(calls, "ab");
}

TEST(InterruptVectors, AHandlerChainsToTheOneItReplaced) {
    Cpu cpu;
    std::string calls;
    cpu.set_handler(0x1C, [&](Registers&) { calls += "bios "; });
    FarPtr previous = cpu.vector(0x1C);
    cpu.set_handler(0x1C, [&](Registers& r) {
        calls += "program ";
        cpu.call(previous, r);
    });
    Registers regs;
    cpu.interrupt(0x1C, regs);
    EXPECT_EQ(calls, "program bios ");

    cpu.set_vector(0x1C, previous); // given back when the program ends
    calls.clear();
    cpu.interrupt(0x1C, regs);
    EXPECT_EQ(calls, "bios ");
}

TEST(HostRoutines, EachHasItsOwnAddressAndAFreedOneStaysSilent) {
    Cpu cpu;
    std::vector<FarPtr> at;
    std::vector<int> ran;
    at.reserve(5);
    for (int i = 0; i < 5; ++i) at.push_back(cpu.add_routine([&ran, i](Registers&) { ran.push_back(i); }));
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) EXPECT_NE(at[i], at[j]);
    Registers regs;
    for (int i : {3, 0, 4}) cpu.call(at[size_t(i)], regs);
    EXPECT_EQ(ran, (std::vector<int>{3, 0, 4}));

    // A device that goes frees its routine: its address returns at once from
    // then on, and no later routine is given it (a vector a program saved
    // may still point there).
    cpu.remove_routine(at[2]);
    ran.clear();
    cpu.call(at[2], regs);
    FarPtr later = cpu.add_routine([&ran](Registers&) { ran.push_back(99); });
    EXPECT_NE(later, at[2]);
    cpu.call(at[2], regs);
    cpu.call(later, regs);
    cpu.call(at[1], regs);
    EXPECT_EQ(ran, (std::vector<int>{99, 1}));

    // Addresses that never held a routine are harmless to free.
    cpu.remove_routine(FarPtr{at[0].offset, uint16_t(at[0].segment - 1)});
    cpu.remove_routine(FarPtr{0x0000, at[0].segment});
    cpu.remove_routine(FarPtr{uint16_t(later.offset + 100), later.segment});
    ran.clear();
    cpu.call(at[0], regs);
    EXPECT_EQ(ran, (std::vector<int>{0}));
}

TEST(HostRoutines, ARoutineMayFreeItselfOrAddOthersWhileItRuns) {
    Cpu cpu;
    FarPtr self{};
    std::vector<FarPtr> added;
    int finished = 0;
    self = cpu.add_routine([&](Registers& r) {
        cpu.remove_routine(self);
        for (int i = 0; i < 200; ++i) added.push_back(cpu.add_routine([](Registers& q) { ++q.bx; }));
        r.ax = 7; // still running, on a routine the list no longer holds
        ++finished;
    });
    Registers regs;
    cpu.call(self, regs);
    cpu.call(self, regs); // freed: nothing runs
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(regs.ax, 7);
    for (FarPtr p : added) cpu.call(p, regs);
    EXPECT_EQ(regs.bx, 200);
}

TEST(InterruptFlag, ClearedAndSetItTellsTheClockEachTime) {
    Cpu cpu;
    EXPECT_TRUE(cpu.interrupts_enabled());
    cpu.cli(); // no listener yet: nothing to tell
    EXPECT_FALSE(cpu.interrupts_enabled());
    std::vector<bool> told;
    cpu.on_interrupt_flag([&](bool enabled) { told.push_back(enabled); });
    cpu.sti();
    cpu.cli();
    cpu.cli();
    EXPECT_FALSE(cpu.interrupts_enabled());
    cpu.sti();
    EXPECT_TRUE(cpu.interrupts_enabled());
    EXPECT_EQ(told, (std::vector<bool>{true, false, false, true}));
}

// A hook holds its vector while it lives and knows what it found there; as
// it goes the vector gets that back, unless a program has hooked it since,
// and a far call to the freed routine returns at once.
TEST(InterruptVectors, AHookGivesItsVectorBackUnlessHookedSince) {
    Cpu cpu;
    std::string calls;
    const FarPtr first = cpu.add_routine([&](Registers&) { calls += 'f'; });
    cpu.set_vector(0x10, first);
    FarPtr own;
    {
        VectorHook hook(cpu, 0x10, [&](Registers&) { calls += 'h'; });
        own = cpu.vector(0x10);
        EXPECT_NE(own, first);
        EXPECT_EQ(hook.previous(), first);
        Registers regs;
        cpu.interrupt(0x10, regs);
    }
    EXPECT_EQ(cpu.vector(0x10), first);
    Registers regs;
    cpu.call(own, regs); // freed: nothing runs
    EXPECT_EQ(calls, "h");

    const FarPtr program = cpu.add_routine([&](Registers&) { calls += 'p'; });
    {
        VectorHook hook(cpu, 0x10, [&](Registers&) { calls += 'h'; });
        cpu.set_vector(0x10, program); // a program hooks it after the device
    }
    EXPECT_EQ(cpu.vector(0x10), program);
}

} // namespace
} // namespace pc
