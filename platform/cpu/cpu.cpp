// Address space, port bus and interrupt dispatch of the emulated PC.
#include "pc/cpu.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace pc {

namespace {

// Anonymous pages read as zero and cost nothing until first touched, so a
// program pays only for the memory it uses.
uint8_t* zeroed_pages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not a null pointer, so a null test would let it
    // through.
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

} // namespace

// munmap needs the length as well as the address, hence a deleter of its own; the length must
// match what the constructor mapped.
void AddressSpace::Unmap::operator()(uint8_t* bytes) const { munmap(bytes, size); }

AddressSpace::AddressSpace() : bytes_(zeroed_pages(size)) {}

// Windows are tried in the order they were mapped, so the earlier one wins an overlap. The start
// is tested first so the subtraction cannot wrap. With 0x100 bytes mapped at 0xA0000, 0xA0010
// gives offset 0x10, while 0xA0100 gives 0x100, which is not below the length. `offset` is written
// only on a hit.
MemoryWindow* AddressSpace::window_at(uint32_t linear, uint32_t& offset) {
    for (const auto& m : maps_)
        if (linear >= m.start && linear - m.start < m.length) {
            offset = linear - m.start;
            return m.window;
        }
    return nullptr;
}

uint8_t AddressSpace::read8(uint32_t linear) {
    // Wraps at 1 MB, so 0x100000 becomes 0 and the index below stays inside the array.
    linear &= 0xFFFFF;
    uint32_t offset = 0;
    if (auto* w = maps_.empty() ? nullptr : window_at(linear, offset)) return w->read(offset);
    return bytes_[linear];
}

void AddressSpace::write8(uint32_t linear, uint8_t value) {
    linear &= 0xFFFFF;
    uint32_t offset = 0;
    if (auto* w = maps_.empty() ? nullptr : window_at(linear, offset)) return w->write(offset, value);
    bytes_[linear] = value;
}

// Going through read8 twice lets a word straddle a window's edge or the 1 MB wrap.
uint16_t AddressSpace::read16(uint32_t linear) { return uint16_t(read8(linear) | (read8(linear + 1) << 8)); }

void AddressSpace::write16(uint32_t linear, uint16_t value) {
    write8(linear, uint8_t(value));
    write8(linear + 1, uint8_t(value >> 8));
}

void AddressSpace::map(uint32_t start, uint32_t length, MemoryWindow* window) {
    // A mapping is known by its start alone: the length plays no part in giving a window back, and
    // mapping the same start again replaces the old entry.
    std::erase_if(maps_, [&](const Mapping& m) { return m.start == start; });
    if (window) maps_.push_back({start, length, window});
}

FarPtr Cpu::add_routine(Routine routine) {
    routines_.push_back(std::move(routine));
    // Offsets from 0x100 up, one a routine: far enough apart to tell apart.
    return FarPtr{uint16_t(0x100 + routines_.size() - 1), rom_segment};
}

void Cpu::remove_routine(FarPtr where) {
    if (where.segment != rom_segment || where.offset < 0x100) return;
    size_t index = where.offset - 0x100u;
    // The slot is emptied, not erased: erasing would shift later routines to other addresses and
    // let an old one be reused.
    if (index < routines_.size()) routines_[index] = nullptr;
}

void Cpu::call(FarPtr where, Registers& regs) {
    // An offset below 0x100 must be turned away before the subtraction, which would wrap to a huge
    // index.
    if (where.segment != rom_segment || where.offset < 0x100) return;
    size_t index = where.offset - 0x100u;
    if (index >= routines_.size() || !routines_[index]) return;
    // Copy: the routine may add or remove routines while it runs.
    Routine routine = routines_[index];
    routine(regs);
}

FarPtr Cpu::vector(uint8_t n) {
    // INT 21h has its offset at 0x84 and its segment at 0x86.
    uint32_t at = uint32_t(n) * 4;
    return FarPtr{memory_.read16(at), memory_.read16(at + 2)};
}

void Cpu::set_vector(uint8_t n, FarPtr where) {
    uint32_t at = uint32_t(n) * 4;
    memory_.write16(at, where.offset);
    memory_.write16(at + 2, where.segment);
}

void Cpu::interrupt(uint8_t n, Registers& regs) { call(vector(n), regs); }

// Where `port` is or would go in the sorted list of claimed ports.
std::vector<Cpu::Port>::iterator Cpu::place_of(uint16_t port) {
    // The binary search relies on ports_ staying sorted, which map_port ensures by inserting at
    // the place found here.
    return std::lower_bound(ports_.begin(), ports_.end(), port,
                            [](const Port& p, uint16_t n) { return p.number < n; });
}

Cpu::Port* Cpu::find_port(uint16_t port) {
    auto it = place_of(port);
    return it != ports_.end() && it->number == port ? &*it : nullptr;
}

void Cpu::map_port(uint16_t port, PortRead read, PortWrite write) {
    auto it = place_of(port);
    if (it != ports_.end() && it->number == port)
        *it = Port{port, std::move(read), std::move(write)};
    else
        ports_.insert(it, Port{port, std::move(read), std::move(write)});
}

void Cpu::unmap_port(uint16_t port) {
    std::erase_if(ports_, [port](const Port& p) { return p.number == port; });
}

uint8_t Cpu::in(uint16_t port) {
    Port* p = find_port(port);
    // A port mapped without a read handler also gives 0xFF.
    return p && p->read ? p->read() : 0xFF;
}

void Cpu::out(uint16_t port, uint8_t value) {
    Port* p = find_port(port);
    if (p && p->write) p->write(value);
}

void Cpu::cli() {
    interrupts_ = false;
    // The flag changes first, so a listener that asks sees the new state; it is told even when
    // nothing changed.
    if (on_flag_) on_flag_(false);
}

void Cpu::sti() {
    interrupts_ = true;
    if (on_flag_) on_flag_(true);
}

PortClaim::~PortClaim() {
    for (uint16_t port : ports_) cpu_.unmap_port(port);
}

void PortClaim::map(uint16_t port, Cpu::PortRead read, Cpu::PortWrite write) {
    cpu_.map_port(port, std::move(read), std::move(write));
    // Noted once however often it is remapped.
    if (std::find(ports_.begin(), ports_.end(), port) == ports_.end()) ports_.push_back(port);
}

VectorHook::VectorHook(Cpu& cpu, uint8_t n, Cpu::Routine routine)
    : cpu_(cpu), n_(n), previous_(cpu.vector(n)), own_(cpu.add_routine(std::move(routine))) {
    // The old vector was saved before this, so previous() cannot lead back to the hook's own
    // routine.
    cpu_.set_vector(n_, own_);
}

VectorHook::~VectorHook() {
    if (cpu_.vector(n_) == own_) cpu_.set_vector(n_, previous_);
    cpu_.remove_routine(own_);
}

} // namespace pc
