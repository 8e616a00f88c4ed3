// The extended memory interface library. Detection goes through the
// multiplex interrupt 2Fh; everything else is a far call to the driver's
// entry point with the function number in AH. A move hands the driver a
// 16-byte structure built on the program's stack in conventional memory.
#include "xmslib.h"

#include "pc/machine.h"

using pc::FarPtr;
using pc::Registers;

namespace {

// The driver's entry point: the library's one variable, 0:0 until hiinit.
FarPtr entry;

// The program's stack, where each move structure is pushed.
constexpr uint16_t stack_segment = 0x9000;
constexpr uint16_t stack_top = 0xFFFE;
constexpr uint16_t move_size = 16;

enum : uint8_t {
    query_free = 0x08,
    allocate = 0x09,
    release = 0x0A,
    move = 0x0B,
};

void driver(uint8_t function, Registers& regs) {
    regs.set_ah(function);
    pc::farcall(entry, regs);
}

uint32_t far_address(FarPtr p) { return uint32_t(p.segment) << 16 | p.offset; }

// Lays out length, source handle and offset, destination handle and offset,
// each little-endian, at the top of the stack, and calls the move function.
uint16_t move_block(uint16_t len, uint16_t source_handle, uint32_t source, uint16_t dest_handle,
                    uint32_t dest) {
    const uint16_t sp = stack_top - move_size;
    auto put32 = [&](uint16_t field, uint32_t value) {
        pc::poke(stack_segment, uint16_t(sp + field), uint16_t(value));
        pc::poke(stack_segment, uint16_t(sp + field + 2), uint16_t(value >> 16));
    };
    put32(0, len);
    pc::poke(stack_segment, uint16_t(sp + 4), source_handle);
    put32(6, source);
    pc::poke(stack_segment, uint16_t(sp + 10), dest_handle);
    put32(12, dest);

    Registers regs;
    regs.ds = stack_segment;
    regs.si = sp;
    driver(move, regs);
    return regs.ax;
}

} // namespace

uint16_t hipresent() {
    Registers regs;
    regs.ax = 0x4300;
    pc::int86(0x2F, regs);
    return regs.al() == 0x80;
}

void hiinit() {
    Registers regs;
    regs.ax = 0x4310;
    pc::int86(0x2F, regs);
    entry = FarPtr{regs.bx, regs.es};
}

// A failed query is not looked at: whatever the driver left counts.
uint32_t hicontig() {
    Registers regs;
    driver(query_free, regs);
    return uint32_t(regs.ax) << 10;
}

uint32_t hiavail() {
    Registers regs;
    driver(query_free, regs);
    return uint32_t(regs.dx) << 10;
}

uint16_t hialloc(uint32_t bytes) {
    Registers regs;
    regs.dx = uint16_t((bytes >> 10) + ((bytes & 0x3FF) ? 1 : 0));
    driver(allocate, regs);
    return regs.ax == 1 ? regs.dx : 0;
}

uint16_t hifree(uint16_t handle) {
    Registers regs;
    regs.dx = handle;
    driver(release, regs);
    return regs.ax;
}

// Handle 0 is conventional memory, addressed by a real-mode far pointer.
uint16_t real2hi(uint16_t handle, uint32_t offset, FarPtr src, uint16_t len) {
    return move_block(len, 0, far_address(src), handle, offset);
}

uint16_t hi2real(FarPtr dest, uint16_t handle, uint32_t offset, uint16_t len) {
    return move_block(len, handle, offset, 0, far_address(dest));
}
