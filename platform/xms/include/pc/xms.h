// The extended memory (XMS) driver of the emulated PC.
//
// A program finds it through the multiplex interrupt 2Fh: AX=4300h answers
// AL=80h when the driver is installed, AX=4310h gives its entry point in ES:BX.
// A far call to the entry point with the function number in AH runs one of
//   08h  query free memory: AX = largest free block, DX = total free (KB)
//   09h  allocate DX KB: the handle comes back in DX
//   0Ah  free the block of handle DX
//   0Bh  move bytes as the 16-byte move structure at DS:SI says
// Every function answers AX=1 on success, AX=0 and an error code in BL on
// failure. The pool is at most 65535 KB; blocks keep their bytes on the host.
//
// Start reading at install_xms() and XmsDriver::call().
#pragma once

#include "pc/cpu.h"
#include "pc/machine.h"

#include <cstdint>
#include <vector>

namespace pc {

// Error codes in BL, as XMS drivers number them.
namespace xms_error {
constexpr uint8_t not_implemented = 0x80;
constexpr uint8_t no_memory = 0xA0;  // no free block large enough
constexpr uint8_t no_handle = 0xA1;  // every handle is in use
constexpr uint8_t bad_handle = 0xA2; // freeing a handle that is not allocated
constexpr uint8_t bad_source_handle = 0xA3;
constexpr uint8_t bad_source_offset = 0xA4;
constexpr uint8_t bad_dest_handle = 0xA5;
constexpr uint8_t bad_dest_offset = 0xA6;
constexpr uint8_t bad_length = 0xA7; // odd, or running past the block
} // namespace xms_error

class XmsDriver : public Device {
public:
    static constexpr unsigned max_pool_kb = 65535;
    static constexpr uint16_t handle_count = 32;

    // Hooks interrupt 2Fh of `cpu`, passing on the calls that are not its own
    // to the handler it replaces. `corrupt_offsets` is a test hook: bytes a
    // move writes at these offsets of a block are stored inverted.
    XmsDriver(Cpu& cpu, unsigned pool_kb, std::vector<uint32_t> corrupt_offsets = {});
    // Gives interrupt 2Fh back to the handler it replaced (unless another has
    // hooked it since) and frees its routines: a call to the entry point of a
    // driver that has gone returns at once and changes nothing.
    ~XmsDriver() override;
    XmsDriver(const XmsDriver&) = delete;
    XmsDriver& operator=(const XmsDriver&) = delete;

    FarPtr entry() const { return entry_; }
    // What a far call to the entry point does.
    void call(Registers& regs);

private:
    struct Block {
        uint16_t handle;
        uint32_t start_kb, size_kb; // place in the pool, for the largest free block
        std::vector<uint8_t> bytes;
    };
    // Free space ahead of blocks_[before] (or of the pool's end).
    struct Gap {
        size_t before;
        uint32_t start_kb, size_kb;
    };
    // One side of a move: a block, or conventional memory when block is null;
    // or the error code that refuses it.
    struct Side {
        Block* block = nullptr;
        uint32_t at = 0; // offset into the block, or linear address
        uint8_t error = 0;
    };

    void multiplex(Registers& regs);
    void query_free(Registers& regs);
    void allocate(Registers& regs);
    void release(Registers& regs);
    void move(Registers& regs);

    std::vector<Gap> gaps() const;
    Block* find(uint16_t handle);
    Side side(uint16_t handle, uint32_t offset, uint32_t length, bool source);

    Cpu& cpu_;
    uint32_t pool_kb_;
    std::vector<uint32_t> corrupt_offsets_;
    FarPtr entry_;
    VectorHook hook_2f_;
    std::vector<Block> blocks_; // sorted by start_kb
};

// The machine's XMS driver: installed on first use with VPC_XMS_KB kilobytes,
// or none (nullptr) when VPC_XMS_KB is 0. VPC_XMS_TEST_CORRUPT, a hook for
// tests only, lists block offsets whose bytes the driver stores inverted.
XmsDriver* install_xms(Machine& machine = Machine::current());

} // namespace pc
