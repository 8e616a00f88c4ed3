// The CPU's port bus and address space on their own.
#include "pc/cpu.h"

#include <gtest/gtest.h>

#include <map>

namespace pc {
namespace {

TEST(PortBus, DevicesAnswerOnTheirPortsAndTheRestIsOpenBus) {
    Cpu cpu;
    // Registered out of order, so the bus must keep them sorted itself.
    constexpr uint16_t claimed[] = {0x3DA, 0x0000, 0xFFFF, 0x3C8, 0x0040, 0x3C9};
    constexpr uint16_t unclaimed[] = {0x0001, 0x003F, 0x0041, 0x3C7, 0x3CA, 0x3D9, 0x3DB, 0xFFFE};
    std::map<uint16_t, uint8_t> latch;
    for (uint16_t port : claimed)
        cpu.map_port(
            port, [&latch, port] { return latch[port]; }, [&latch, port](uint8_t v) { latch[port] = v; });
    for (uint16_t port : claimed) cpu.out(port, uint8_t(port ^ 0x5A));
    for (uint16_t port : claimed) EXPECT_EQ(cpu.in(port), uint8_t(port ^ 0x5A)) << port;

    for (uint16_t port : unclaimed) {
        cpu.out(port, 0x12);
        EXPECT_EQ(cpu.in(port), 0xFF) << port;
    }
    EXPECT_EQ(latch.size(), 6u); // writes to unclaimed ports reached nobody
}

TEST(PortBus, MappingAgainReplacesAndUnmappingFreesThePort) {
    Cpu cpu;
    int writes_to_first = 0;
    cpu.map_port(
        0x60, [] { return uint8_t(1); }, [&](uint8_t) { ++writes_to_first; });
    cpu.map_port(
        0x61, [] { return uint8_t(7); }, nullptr);
    cpu.map_port(
        0x60, [] { return uint8_t(2); }, nullptr);
    cpu.out(0x60, 0);
    EXPECT_EQ(writes_to_first, 0);
    EXPECT_EQ(cpu.in(0x60), 2);

    cpu.map_port(0x62, nullptr, [](uint8_t) {}); // write-only: reads as open bus
    EXPECT_EQ(cpu.in(0x62), 0xFF);

    cpu.unmap_port(0x60);
    EXPECT_EQ(cpu.in(0x60), 0xFF);
    EXPECT_EQ(cpu.in(0x61), 7);
    cpu.unmap_port(0x1234); // never mapped: nothing happens
    EXPECT_EQ(cpu.in(0x61), 7);
}

// A device's claim gives back exactly the ports it took, however often it
// mapped each, and leaves a neighbour's alone.
TEST(PortBus, AClaimGivesItsPortsBackAsItGoes) {
    Cpu cpu;
    cpu.map_port(
        0x61, [] { return uint8_t(7); }, nullptr);
    {
        PortClaim claim(cpu);
        claim.map(
            0x60, [] { return uint8_t(1); }, nullptr);
        claim.map(
            0x60, [] { return uint8_t(2); }, nullptr);
        claim.map(
            0x3DA, [] { return uint8_t(3); }, nullptr);
        EXPECT_EQ(cpu.in(0x60), 2);
        EXPECT_EQ(cpu.in(0x3DA), 3);
    }
    EXPECT_EQ(cpu.in(0x60), 0xFF);
    EXPECT_EQ(cpu.in(0x3DA), 0xFF);
    EXPECT_EQ(cpu.in(0x61), 7);
}

TEST(AddressSpace, StartsZeroWrapsAtOneMegabyteAndRoutesWindows) {
    AddressSpace memory;
    for (uint32_t at : {0u, 0x3FFu, 0x7C00u, 0x9FFFFu, 0xF0000u, 0xFFFFFu})
        EXPECT_EQ(memory.read8(at), 0) << at;

    memory.write16(0xFFFFF, 0xBEEF); // the high byte wraps to address 0
    EXPECT_EQ(memory.read8(0xFFFFF), 0xEF);
    EXPECT_EQ(memory.read8(0), 0xBE);
    EXPECT_EQ(memory.read8(FarPtr{0x0010, 0xFFFF}), 0xBE); // FFFF:0010 is linear 0 again
    EXPECT_EQ(*memory.plain(0x100000), 0xBE);

    struct Window : MemoryWindow {
        uint8_t last_offset = 0, last_value = 0;
        uint8_t read(uint32_t offset) override { return uint8_t(offset + 1); }
        void write(uint32_t offset, uint8_t value) override {
            last_offset = uint8_t(offset), last_value = value;
        }
    } window;
    memory.map(0xA0000, 0x100, &window);
    memory.write8(0xA0010, 9);
    EXPECT_EQ(window.last_offset, 0x10);
    EXPECT_EQ(window.last_value, 9);
    EXPECT_EQ(memory.read8(0xA0004), 5);
    EXPECT_EQ(memory.read8(0xA0100), 0); // just past the window: plain memory
    memory.map(0xA0000, 0x100, nullptr);
    EXPECT_EQ(memory.read8(0xA0010), 0); // the device's writes never reached memory
}

} // namespace
} // namespace pc
