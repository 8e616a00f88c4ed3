// The XMS driver on a bare CPU: detection, the free-memory accounting, and
// moves with the errors a caller can run into.
#include "pc/xms.h"

#include <gtest/gtest.h>

namespace {

using pc::Registers;
using pc::XmsDriver;
namespace err = pc::xms_error;

// Drives the driver as a guest program would, through interrupt 2Fh and far calls to its entry
// point, and judges it by the registers and memory it leaves behind. Rig joins a CPU and a driver
// and wraps the calls: call() loads AH and DX, allocate() expects success and returns the handle,
// and move() writes the 16-byte structure into guest memory before it calls. The Driver fixture
// gives its tests a fresh 3072 KB pool, while the tests of the hook and of inverted bytes build
// their own setup.
constexpr uint16_t move_segment = 0x2000, move_offset = 0x0100;

// Packs an address as side() unpacks it for handle 0: the segment in the high word, the offset in
// the low one.
uint32_t far(uint16_t segment, uint16_t offset) { return uint32_t(segment) << 16 | offset; }

// A CPU with a driver of `pool_kb` on it, and the calls a program makes.
struct Rig {
    // Must stay ahead of `driver`, which keeps a reference to it: members are built in this order
    // and destroyed in reverse, so the driver can still unhook itself from a live CPU.
    pc::Cpu cpu;
    XmsDriver driver;
    explicit Rig(unsigned pool_kb, std::vector<uint32_t> corrupt = {})
        : driver(cpu, pool_kb, std::move(corrupt)) {}

    Registers call(uint8_t function, uint16_t dx = 0) {
        Registers regs;
        regs.set_ah(function);
        regs.dx = dx;
        cpu.call(driver.entry(), regs);
        return regs;
    }
    uint16_t allocate(uint16_t kb) {
        Registers regs = call(0x09, kb);
        // A failed allocation is reported but does not stop the test, which goes on with whatever
        // DX holds.
        EXPECT_EQ(regs.ax, 1) << "allocating " << kb << " KB";
        return regs.dx;
    }
    Registers move(uint32_t length, uint16_t source_handle, uint32_t source, uint16_t dest_handle,
                   uint32_t dest) {
        auto& m = cpu.memory();
        // The structure lies at 2000:0100, linear 20100h, clear of the addresses the tests use for
        // their data.
        uint32_t at = pc::FarPtr{move_offset, move_segment}.linear();
        auto put32 = [&](uint32_t field, uint32_t v) {
            m.write16(at + field, uint16_t(v));
            m.write16(at + field + 2, uint16_t(v >> 16));
        };
        put32(0, length);
        m.write16(at + 4, source_handle);
        put32(6, source);
        m.write16(at + 10, dest_handle);
        put32(12, dest);
        Registers regs;
        regs.set_ah(0x0B);
        regs.ds = move_segment;
        regs.si = move_offset;
        cpu.call(driver.entry(), regs);
        return regs;
    }
};

struct Driver : ::testing::Test, Rig {
    Driver() : Rig(3072) {}
};

TEST_F(Driver, AnswersTheMultiplexInterruptAndPassesOnTheRest) {
    Registers regs;
    regs.ax = 0x4300;
    cpu.interrupt(0x2F, regs);
    EXPECT_EQ(regs.al(), 0x80);

    regs.ax = 0x4310;
    cpu.interrupt(0x2F, regs);
    EXPECT_EQ((pc::FarPtr{regs.bx, regs.es}), driver.entry());
}

TEST(DriverHook, ChainsOtherMultiplexCallsAndGivesTheVectorBack) {
    pc::Cpu cpu;
    int passed_on = 0;
    // Installed before the driver, so that it is the handler the driver finds and passes calls on
    // to.
    cpu.set_handler(0x2F, [&](Registers&) { ++passed_on; });
    pc::FarPtr before = cpu.vector(0x2F), entry;
    {
        XmsDriver driver(cpu, 1024);
        Registers regs;
        regs.ax = 0x1600; // another multiplex service
        cpu.interrupt(0x2F, regs);
        EXPECT_EQ(passed_on, 1);
        regs.ax = 0x4300;
        cpu.interrupt(0x2F, regs);
        // Still 1: the driver answers AH=43h itself and does not pass it on.
        EXPECT_EQ(passed_on, 1);
        entry = driver.entry();
    }
    EXPECT_EQ(cpu.vector(0x2F), before);
    Registers regs;
    regs.set_ah(0x08);
    cpu.call(entry, regs); // the entry point of a driver that has gone
    // AX still holds the 08h put into AH. A live driver would have answered 1024, the size of its
    // pool in KB.
    EXPECT_EQ(regs.ax, 0x0800u) << "nothing answered";
    EXPECT_EQ(regs.dx, 0u);
}

TEST_F(Driver, LargestFreeBlockAndTotalFreeDifferOnceTheMemoryIsSplit) {
    Registers free = call(0x08);
    EXPECT_EQ(free.ax, 3072);
    EXPECT_EQ(free.dx, 3072);

    uint16_t first = allocate(1024);
    uint16_t second = allocate(1024);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(call(0x0A, first).ax, 1);
    free = call(0x08);
    // The free space is 1024 KB at 0 and 1024 KB at 2048, with the second block between them, so
    // no single request above 1024 KB could succeed.
    EXPECT_EQ(free.ax, 1024); // the gap left by the first block, and the tail
    EXPECT_EQ(free.dx, 2048);

    // The freed gap is taken again first; a zero-size block costs a handle only.
    EXPECT_NE(allocate(512), 0);
    EXPECT_NE(allocate(0), 0);
    free = call(0x08);
    // 512 KB are left of the first gap and the tail is untouched, so the tail is now the largest:
    // 512 + 1024 = 1536.
    EXPECT_EQ(free.ax, 1024);
    EXPECT_EQ(free.dx, 1536);
}

TEST_F(Driver, RefusesWhatItCannotGive) {
    // One KB more than the whole pool.
    Registers r = call(0x09, 3073);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), err::no_memory);

    uint16_t all = allocate(3072);
    r = call(0x08);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.bl(), err::no_memory);

    EXPECT_EQ(call(0x0A, all).ax, 1);
    // Freeing the same handle twice: the first call removed the block, so the second finds none.
    r = call(0x0A, all);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), err::bad_handle);

    // 32 blocks of 1 KB use up the handles while 3040 KB stay free, so the refusal below can come
    // only from the handle limit.
    for (int i = 0; i < XmsDriver::handle_count; ++i) allocate(1);
    r = call(0x09, 1);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), err::no_handle);

    r = call(0x07);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), err::not_implemented);
}

TEST_F(Driver, MovesBytesBetweenConventionalMemoryAndBlocks) {
    auto& m = cpu.memory();
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    for (uint32_t i = 0; i < 6; ++i) m.write8(0x31234 + i, bytes[i]); // 3000:1234
    uint16_t a = allocate(1), b = allocate(1);

    // 1018 + 6 = 1024, exactly the size of a 1 KB block.
    EXPECT_EQ(move(6, 0, far(0x3000, 0x1234), a, 1018).ax, 1); // up to the block's last byte
    EXPECT_EQ(move(6, a, 1018, b, 0).ax, 1);
    EXPECT_EQ(move(6, b, 0, 0, far(0x4000, 0x0002)).ax, 1);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(m.read8(0x40002 + i), bytes[i]) << i;

    EXPECT_EQ(move(0, 0, far(0x3000, 0), a, 1024).ax, 1); // nothing, at the very end
}

TEST_F(Driver, RejectsMovesOutsideTheirBlocks) {
    uint16_t a = allocate(1);
    // Each case breaks one rule and is otherwise valid, so the error code shows which check
    // refused it. Handle 9 is unknown because a single block exists. Offset 1026 lies beyond the
    // 1024 bytes, while 1022 with length 4 starts inside and overruns by 2.
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t source_handle;
        uint32_t source;
        uint16_t dest_handle;
        uint32_t dest;
        uint8_t error;
    } cases[] = {
        {"odd length", 3, 0, far(0x3000, 0), a, 0, err::bad_length},
        {"unknown source", 2, 9, 0, a, 0, err::bad_source_handle},
        {"unknown destination", 2, 0, far(0x3000, 0), 9, 0, err::bad_dest_handle},
        {"source offset past the block", 2, a, 1026, 0, far(0x3000, 0), err::bad_source_offset},
        {"destination offset past the block", 2, 0, far(0x3000, 0), a, 1026, err::bad_dest_offset},
        {"running past the block", 4, 0, far(0x3000, 0), a, 1022, err::bad_length},
        {"one byte past the block from an odd offset", 2, 0, far(0x3000, 0), a, 1023, err::bad_length},
        {"past the first megabyte", 0x20, 0, far(0xFFFF, 0x0000), a, 0, err::bad_source_offset},
        {"conventional destination past 1 MB", 2, a, 0, 0, far(0xFFFF, 0xFFFF), err::bad_dest_offset},
    };
    for (const auto& c : cases) {
        Registers r = move(c.length, c.source_handle, c.source, c.dest_handle, c.dest);
        EXPECT_EQ(r.ax, 0) << c.what;
        EXPECT_EQ(r.bl(), c.error) << c.what;
    }
}

TEST(DriverTestHook, StoresTheListedBlockBytesInverted) {
    Rig rig(64, {5});
    auto& m = rig.cpu.memory();
    for (uint32_t i = 0; i < 8; ++i) m.write8(0x500 + i, uint8_t(i));
    uint16_t handle = rig.allocate(1);
    // The source has segment 0, so 0x500 is also the linear address.
    EXPECT_EQ(rig.move(8, 0, 0x500, handle, 0).ax, 1);
    EXPECT_EQ(rig.move(8, handle, 0, 0, 0x700).ax, 1);
    // Byte 5 was inverted on its way into the block and copied out as stored, so it comes back as
    // FAh.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(m.read8(0x700 + i), i == 5 ? uint8_t(~5) : i) << i;
}

} // namespace
