// The library against the machine's own XMS driver, and against a recording
// driver that answers as told and keeps the registers and move structure it
// was handed.
#include "xmslib.h"

#include "pc/machine.h"
#include "pc/xms.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using pc::FarPtr;
using pc::Registers;

pc::Cpu& cpu() { return pc::Machine::current().cpu(); }

// Puts interrupt 2Fh back as it was when the test ends.
struct KeepMultiplexVector {
    FarPtr saved = cpu().vector(0x2F);
    ~KeepMultiplexVector() { cpu().set_vector(0x2F, saved); }
};

// A driver double on interrupt 2Fh: each call to its entry point is recorded
// with the 16 bytes at DS:SI, and answered with `answer`.
struct RecordingDriver : KeepMultiplexVector {
    struct Call {
        Registers regs;
        std::array<uint8_t, 16> move{};
    };
    std::vector<Call> calls;
    Registers answer; // ax, bx, dx given back
    FarPtr entry;

    RecordingDriver() {
        answer.ax = 1;
        entry = cpu().add_routine([this](Registers& regs) {
            Call c{regs, {}};
            uint32_t at = FarPtr{regs.si, regs.ds}.linear();
            for (uint32_t i = 0; i < 16; ++i) c.move[i] = cpu().memory().read8(at + i);
            calls.push_back(c);
            regs.ax = answer.ax;
            regs.bx = answer.bx;
            regs.dx = answer.dx;
        });
        cpu().set_handler(0x2F, [this](Registers& regs) {
            if (regs.ax == 0x4300) regs.set_al(0x80);
            if (regs.ax == 0x4310) {
                regs.es = entry.segment;
                regs.bx = entry.offset;
            }
        });
        EXPECT_EQ(hipresent(), 1);
        hiinit();
    }
};

TEST(Library, FindsNoDriverUnlessTheMultiplexChainAnswers80h) {
    KeepMultiplexVector keep;
    cpu().set_handler(0x2F, [](Registers&) {});
    EXPECT_EQ(hipresent(), 0);
    // Only 80h says an extended memory driver is there: another program on
    // the chain may answer 43h with a value of its own.
    for (int al : {0x01, 0x7F, 0x81, 0xFF}) {
        cpu().set_handler(0x2F, [al](Registers& regs) { regs.set_al(uint8_t(al)); });
        EXPECT_EQ(hipresent(), 0) << al;
    }
}

TEST(Library, AllocatesWholeKilobytesKeepingTheLow16Bits) {
    RecordingDriver driver;
    driver.answer.dx = 0x5A5A;
    const struct {
        uint32_t bytes;
        uint16_t kb;
    } cases[] = {{4096, 4}, {4097, 5}, {1, 1}, {0, 0}, {1024u * 65535 + 1, 0}, {1024u * 65537, 1}};
    for (const auto& c : cases) {
        driver.calls.clear();
        EXPECT_EQ(hialloc(c.bytes), 0x5A5A) << c.bytes;
        ASSERT_EQ(driver.calls.size(), 1u);
        EXPECT_EQ(driver.calls[0].regs.ah(), 0x09);
        EXPECT_EQ(driver.calls[0].regs.dx, c.kb) << c.bytes;
    }

    driver.answer.ax = 0; // refused: whatever is in DX, no handle
    EXPECT_EQ(hialloc(4096), 0);
}

TEST(Library, SizesAreKilobytesTimes1024EachFromItsOwnQuery) {
    RecordingDriver driver;
    driver.answer.ax = 3072;
    driver.answer.dx = 0xFFFF;
    EXPECT_EQ(hicontig(), 3072u * 1024);
    EXPECT_EQ(hiavail(), 0xFFFFu * 1024);
    ASSERT_EQ(driver.calls.size(), 2u);
    for (const auto& c : driver.calls) EXPECT_EQ(c.regs.ah(), 0x08);
}

TEST(Library, FreePassesTheHandleAndTheVerdict) {
    RecordingDriver driver;
    EXPECT_EQ(hifree(0x0123), 1);
    driver.answer.ax = 0;
    EXPECT_EQ(hifree(0x0123), 0);
    EXPECT_EQ(driver.calls[0].regs.ah(), 0x0A);
    EXPECT_EQ(driver.calls[0].regs.dx, 0x0123);
}

TEST(Library, LaysOutTheMoveStructureByteForByte) {
    RecordingDriver driver;
    using Bytes = std::array<uint8_t, 16>;
    EXPECT_EQ(real2hi(0xBEEF, 0x00012345, FarPtr{0x5678, 0x1000}, 0xFFFE), 1);
    EXPECT_EQ(driver.calls[0].regs.ah(), 0x0B);
    EXPECT_EQ(driver.calls[0].move, (Bytes{0xFE, 0xFF, 0, 0,          // length, high word 0
                                           0, 0,                      // from conventional memory
                                           0x78, 0x56, 0x00, 0x10,    // 1000:5678
                                           0xEF, 0xBE,                // to the block
                                           0x45, 0x23, 0x01, 0x00})); // at 12345h

    driver.answer.ax = 0;
    EXPECT_EQ(hi2real(FarPtr{0x0010, 0x2000}, 0x0007, 8, 0), 0); // a zero length goes as it is
    EXPECT_EQ(driver.calls[1].move,
              (Bytes{0, 0, 0, 0, 0x07, 0x00, 8, 0, 0, 0, 0, 0, 0x10, 0x00, 0x00, 0x20}));
}

// With the platform's driver, sized as the test needs.
struct WithDriver : ::testing::Test {
    KeepMultiplexVector keep;
    pc::XmsDriver driver{cpu(), 3072};
    void SetUp() override {
        ASSERT_EQ(hipresent(), 1);
        hiinit();
    }
};

TEST_F(WithDriver, ReportsFreeMemoryAndRoundsAllocationsUp) {
    EXPECT_EQ(hicontig(), 3072u * 1024);
    EXPECT_EQ(hiavail(), 3072u * 1024);

    uint16_t a = hialloc(4097), b = hialloc(0);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_EQ(hiavail(), (3072u - 5) * 1024);
    EXPECT_EQ(hialloc(3072u * 1024), 0);

    EXPECT_EQ(hifree(a), 1);
    EXPECT_EQ(hifree(a), 0);
    EXPECT_EQ(hifree(b), 1);
    EXPECT_EQ(hiavail(), 3072u * 1024);
}

TEST_F(WithDriver, FourBytesComeBackFromOffset8) {
    auto& memory = cpu().memory();
    const FarPtr src{0x0100, 0x1000}, dest{0x0200, 0x1000};
    const uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF};
    for (uint16_t i = 0; i < 4; ++i) memory.write8(FarPtr{uint16_t(src.offset + i), src.segment}, bytes[i]);

    uint16_t handle = hialloc(4096);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(real2hi(handle, 8, src, 4), 1);
    EXPECT_EQ(hi2real(dest, handle, 8, 4), 1);
    for (uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(memory.read8(FarPtr{uint16_t(dest.offset + i), dest.segment}), bytes[i]) << i;

    EXPECT_EQ(real2hi(handle, 4096, src, 0), 1); // nothing to move, at the end
    EXPECT_EQ(real2hi(handle, 4094, src, 4), 0); // past the end: the driver refuses
    EXPECT_EQ(hifree(handle), 1);
}

} // namespace
