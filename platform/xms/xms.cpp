// The XMS driver: multiplex interrupt hook, entry point and functions 08h-0Bh.
#include "pc/xms.h"

#include <algorithm>

namespace pc {

namespace {

constexpr uint8_t multiplex_xms = 0x43;
constexpr uint8_t installation_check = 0x00;
constexpr uint8_t get_entry_point = 0x10;
constexpr uint8_t installed = 0x80;
constexpr uint32_t conventional_top = 0x100000;

// AX holds 1 and BL 0 after a call that worked. DX is left alone, so allocate can put its handle
// there.
void succeed(Registers& regs) {
    regs.ax = 1;
    regs.set_bl(0);
}

void fail(Registers& regs, uint8_t error) {
    regs.ax = 0;
    regs.set_bl(error);
}

// Pairs a function number, as passed in AH, with the member that serves it.
struct Function {
    uint8_t number;
    void (XmsDriver::*run)(Registers&);
};

} // namespace

// The pool is capped at max_pool_kb. Both callbacks capture this, so the driver has to stay at one
// address while they are registered.
XmsDriver::XmsDriver(Cpu& cpu, unsigned pool_kb, std::vector<uint32_t> corrupt_offsets)
    : cpu_(cpu), pool_kb_(std::min(pool_kb, max_pool_kb)), corrupt_offsets_(std::move(corrupt_offsets)),
      entry_(cpu_.add_routine([this](Registers& regs) { call(regs); })),
      hook_2f_(cpu_, 0x2F, [this](Registers& regs) { multiplex(regs); }) {}

XmsDriver::~XmsDriver() { cpu_.remove_routine(entry_); } // the hook gives interrupt 2Fh back

void XmsDriver::multiplex(Registers& regs) {
    // Calls meant for other multiplex users go on to the handler that was there before, or they
    // would get no answer.
    if (regs.ah() != multiplex_xms) return cpu_.call(hook_2f_.previous(), regs);
    if (regs.al() == installation_check) {
        regs.set_al(installed);
    } else if (regs.al() == get_entry_point) {
        // ES:BX receives the far address of the routine that ends up in call(). Any other AL value
        // leaves the registers as they were.
        regs.es = entry_.segment;
        regs.bx = entry_.offset;
    }
}

void XmsDriver::call(Registers& regs) {
    static constexpr Function functions[] = {
        {0x08, &XmsDriver::query_free},
        {0x09, &XmsDriver::allocate},
        {0x0A, &XmsDriver::release},
        {0x0B, &XmsDriver::move},
    };
    for (const auto& f : functions)
        if (f.number == regs.ah()) return (this->*f.run)(regs);
    fail(regs, xms_error::not_implemented);
}

// Free space is the gaps between the blocks, which lie in start order.
std::vector<XmsDriver::Gap> XmsDriver::gaps() const {
    std::vector<Gap> gaps;
    uint32_t from = 0;
    // Runs one step past the last block to add the gap up to the end of the pool, so n blocks give
    // n + 1 gaps, some perhaps empty. With a pool of 100 and blocks at 0-10 and 30-50, the sizes
    // are 0, 20 and 50.
    for (size_t i = 0; i <= blocks_.size(); ++i) {
        uint32_t to = i < blocks_.size() ? blocks_[i].start_kb : pool_kb_;
        gaps.push_back({i, from, to - from});
        if (i < blocks_.size()) from = blocks_[i].start_kb + blocks_[i].size_kb;
    }
    return gaps;
}

void XmsDriver::query_free(Registers& regs) {
    uint32_t largest = 0, total = 0;
    for (const Gap& gap : gaps()) {
        largest = std::max(largest, gap.size_kb);
        total += gap.size_kb;
    }
    regs.ax = uint16_t(largest);
    regs.dx = uint16_t(total);
    // A full pool is reported through BL, with AX and DX both 0. AX is a size here, which is why
    // succeed and fail are not used.
    regs.set_bl(total ? 0 : xms_error::no_memory);
}

// First fit: the block goes into the first gap it fits in.
void XmsDriver::allocate(Registers& regs) {
    uint32_t size_kb = regs.dx;
    if (blocks_.size() >= handle_count) return fail(regs, xms_error::no_handle);
    auto all = gaps();
    auto gap = std::find_if(all.begin(), all.end(), [&](const Gap& g) { return g.size_kb >= size_kb; });
    if (gap == all.end()) return fail(regs, xms_error::no_memory);
    // Takes the lowest handle not in use, so released numbers are given out again. Counting starts
    // at 1 because 0 means conventional memory in a move.
    uint16_t handle = 1;
    while (find(handle)) ++handle;
    // Inserting at the gap's index keeps blocks_ in start order, which gaps() relies on. The new
    // bytes are all zero.
    blocks_.insert(blocks_.begin() + ptrdiff_t(gap->before),
                   Block{handle, gap->start_kb, size_kb, std::vector<uint8_t>(size_t(size_kb) * 1024)});
    succeed(regs);
    regs.dx = handle;
}

void XmsDriver::release(Registers& regs) {
    auto it =
        std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.handle == regs.dx; });
    if (it == blocks_.end()) return fail(regs, xms_error::bad_handle);
    // Neighbouring free space needs no joining, since gaps() works it out afresh from the blocks
    // that remain.
    blocks_.erase(it);
    succeed(regs);
}

// The pointer goes into blocks_, so it holds only until a block is added or removed.
XmsDriver::Block* XmsDriver::find(uint16_t handle) {
    for (auto& b : blocks_)
        if (b.handle == handle) return &b;
    return nullptr;
}

// Handle 0 takes the offset as a real-mode segment:offset address (offset
// word first), which must stay inside the first megabyte.
XmsDriver::Side XmsDriver::side(uint16_t handle, uint32_t offset, uint32_t length, bool source) {
    if (handle == 0) {
        // For example, 0x12340010 is 1234:0010, which gives 0x12340 + 0x10 = 0x12350.
        uint32_t linear = ((offset >> 16) << 4) + (offset & 0xFFFF);
        if (linear >= conventional_top || length > conventional_top - linear)
            return {.error = source ? xms_error::bad_source_offset : xms_error::bad_dest_offset};
        return {.at = linear};
    }
    Block* block = find(handle);
    if (!block) return {.error = source ? xms_error::bad_source_handle : xms_error::bad_dest_handle};
    if (offset > block->bytes.size())
        return {.error = source ? xms_error::bad_source_offset : xms_error::bad_dest_offset};
    // The offset was checked first, so the subtraction cannot wrap. In a 1 KB block, offset 1000
    // allows a length of 24 but not 26.
    if (length > block->bytes.size() - offset) return {.error = xms_error::bad_length};
    return {.block = block, .at = offset};
}

// The move structure: length (32 bits), source handle (16), source offset
// (32), destination handle (16), destination offset (32), little-endian.
void XmsDriver::move(Registers& regs) {
    AddressSpace& memory = cpu_.memory();
    uint32_t at = FarPtr{regs.si, regs.ds}.linear();
    auto read32 = [&](uint32_t field) {
        return uint32_t(memory.read16(at + field)) | uint32_t(memory.read16(at + field + 2)) << 16;
    };
    uint32_t length = read32(0);
    uint16_t source_handle = memory.read16(at + 4);
    uint32_t source_offset = read32(6);
    uint16_t dest_handle = memory.read16(at + 10);
    uint32_t dest_offset = read32(12);

    if (length % 2) return fail(regs, xms_error::bad_length);
    // Both sides are checked before a byte is written, so a refused move changes no data. If both
    // are wrong, the source's error is the one returned.
    Side source = side(source_handle, source_offset, length, true);
    if (source.error) return fail(regs, source.error);
    Side dest = side(dest_handle, dest_offset, length, false);
    if (dest.error) return fail(regs, dest.error);

    // Through a copy, so that overlapping ranges move as a whole.
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = source.block ? source.block->bytes[source.at + i] : memory.read8(source.at + i);
    for (uint32_t i = 0; i < length; ++i) {
        if (!dest.block) {
            memory.write8(dest.at + i, bytes[i]);
            continue;
        }
        uint32_t offset = dest.at + i;
        // The listed offsets count from the start of the destination block, whichever block that
        // is. A byte landing on one is stored inverted, 0x0F as 0xF0, yet the move still reports
        // success.
        bool corrupt =
            std::find(corrupt_offsets_.begin(), corrupt_offsets_.end(), offset) != corrupt_offsets_.end();
        dest.block->bytes[offset] = corrupt ? uint8_t(~bytes[i]) : bytes[i];
    }
    succeed(regs);
}

XmsDriver* install_xms(Machine& machine) {
    unsigned pool_kb = machine.settings().xms_kb;
    // With no pool configured, no driver is made and interrupt 2Fh is not hooked here; the caller
    // gets null.
    if (pool_kb == 0) return nullptr;
    return &machine.device<XmsDriver>([&] {
        return std::make_unique<XmsDriver>(machine.cpu(), pool_kb, machine.settings().xms_corrupt_offsets);
    });
}

} // namespace pc
