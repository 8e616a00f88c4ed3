// The mouse driver on a machine of its own: detection, and the host pointer
// scaled into the ranges a program sets.
#include "pc/mouse.h"

#include "headless.h"

#include <gtest/gtest.h>

namespace {

// Drives the mouse driver as a program would, through interrupt 33h with a function number in AX,
// and checks the registers that come back. Each test builds its own machine, so vectors and ranges
// do not carry over between tests. The scaling test runs its whole table on one machine, in a
// fixed order: picture size, reset, ranges, host pointer, then the position read with function
// 0003h.
pc::Settings headless(bool mouse = true) {
    pc::Settings s = testsupport::headless_settings();
    s.mouse = mouse;
    return s;
}

pc::Registers call(pc::Machine& machine, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers regs;
    regs.ax = ax;
    regs.cx = cx;
    regs.dx = dx;
    machine.cpu().interrupt(0x33, regs);
    return regs;
}

TEST(Mouse, ResetAnswersInstalledWithTwoButtons) {
    pc::Machine machine{headless()};
    pc::install_mouse(machine);
    pc::Registers regs = call(machine, 0x0000);
    EXPECT_EQ(regs.ax, 0xFFFF);
    EXPECT_EQ(regs.bx, 2);
}

TEST(Mouse, NoDriverWhenTheMachineHasNoMouse) {
    pc::Machine machine{headless(false)};
    EXPECT_FALSE(pc::install_mouse(machine).installed());
    EXPECT_EQ(call(machine, 0x0000).ax, 0) << "reset finds no driver";
    // Arbitrary markers: with no driver to answer, CX and DX must come back as they went in.
    pc::Registers regs = call(machine, 0x0003, 0x1234, 0x5678);
    EXPECT_EQ(regs.cx, 0x1234);
    EXPECT_EQ(regs.dx, 0x5678);
}

// The divisor is the picture's size, not its last pixel, so the far edge stays short of the
// maximum: 639 * 5120 / 640 is 5112, not 5120.
struct ScaleCase {
    const char* what;
    int width, height;                  // picture size
    int16_t x_min, x_max, y_min, y_max; // as passed to 0007h and 0008h
    int pointer_x, pointer_y;           // host pointer, picture pixels
    int16_t want_x, want_y;
};

// Expected positions are min + X * (max - min) / W worked out by hand.
const ScaleCase scale_cases[] = {
    {"top-left", 640, 400, 0, 5120, 0, 6400, 0, 0, 0, 0},
    {"eight units a dot across, sixteen down", 640, 400, 0, 5120, 0, 6400, 100, 50, 800, 800},
    {"last pixel", 640, 400, 0, 5120, 0, 6400, 639, 399, 5112, 6384},
    {"rounds down", 320, 200, 0, 639, 0, 199, 161, 101, 321, 100},
    {"range not from zero", 640, 400, 100, 200, -50, 50, 320, 100, 150, -25},
    {"given the wrong way round", 640, 400, 5120, 0, 6400, 0, 100, 50, 800, 800},
    {"pointer off the picture is held at its edge", 640, 400, 0, 5120, 0, 6400, 700, -5, 5112, 0},
};

TEST(Mouse, ScalesTheHostPointerIntoTheRanges) {
    pc::Machine machine{headless()};
    pc::install_mouse(machine);
    for (const auto& c : scale_cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(machine.display().set_mode("test", c.width, c.height, 16));
        // Puts the default ranges back, so that no case inherits those of the one before.
        call(machine, 0x0000);
        call(machine, 0x000F, 1, 1);
        // Negative limits travel as two's complement: -50 goes in as FFCEh, and the casts to
        // int16_t below turn the answer back.
        call(machine, 0x0007, uint16_t(c.x_min), uint16_t(c.x_max));
        call(machine, 0x0008, uint16_t(c.y_min), uint16_t(c.y_max));
        machine.set_pointer(c.pointer_x, c.pointer_y);
        pc::Registers regs = call(machine, 0x0003);
        EXPECT_EQ(int16_t(regs.cx), c.want_x);
        EXPECT_EQ(int16_t(regs.dx), c.want_y);
    }
}

TEST(Mouse, ResetRestoresTheDefaultRanges) {
    pc::Machine machine{headless()};
    pc::install_mouse(machine);
    ASSERT_TRUE(machine.display().set_mode("test", 640, 400, 16));
    // Ranges far from the defaults: had the reset left them, the last pixel would read 5112 and
    // 6384.
    call(machine, 0x0007, 0, 5120);
    call(machine, 0x0008, 0, 6400);
    call(machine, 0x0000);
    machine.set_pointer(639, 399);
    pc::Registers regs = call(machine, 0x0003);
    EXPECT_EQ(regs.cx, 638); // 639 * 639 / 640
    EXPECT_EQ(regs.dx, 198); // 399 * 199 / 400
}

TEST(MouseGoing, GivesVector33BackAndFreesItsRoutine) {
    pc::Machine machine{headless()};
    pc::Cpu& cpu = machine.cpu();
    const pc::FarPtr earlier = cpu.vector(pc::Mouse::vector);
    pc::FarPtr driver;
    {
        // Built directly rather than by install_mouse(), so that it goes at the end of this block
        // while the machine lives on.
        pc::Mouse mouse(machine);
        driver = cpu.vector(pc::Mouse::vector);
        EXPECT_NE(driver, earlier);
    }
    EXPECT_EQ(cpu.vector(pc::Mouse::vector), earlier);
    pc::Registers regs;
    cpu.call(driver, regs); // a stale address does nothing: no reset answers
    EXPECT_EQ(regs.ax, 0);
}

} // namespace
