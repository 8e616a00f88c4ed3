// The real-mode side of the emulated PC: the 1 MB address space, the port bus
// and the interrupt dispatcher.
//
// Memory is a plain 1 MB array addressed segment:offset, zero pages that the
// host maps in only where a program touches them; a device may claim a
// window of it (the VGA at A000h) and serve its reads and writes. Interrupt
// vectors are far pointers kept where a PC keeps them, at 0000:n*4, so a
// program can read and replace them; host routines (BIOS services, drivers,
// a program's own interrupt handler) get far addresses in a ROM segment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc {

struct FarPtr {
    uint16_t offset = 0;
    uint16_t segment = 0;
    uint32_t linear() const { return ((uint32_t(segment) << 4) + offset) & 0xFFFFF; }
    friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The registers a service reads and writes. Byte halves through the helpers.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
    uint16_t flags = 0;
    static constexpr uint16_t carry = 0x0001;

    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t al() const { return uint8_t(ax); }
    uint8_t bl() const { return uint8_t(bx); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
};

// A device's window of the address space.
class MemoryWindow {
public:
    virtual ~MemoryWindow() = default;
    virtual uint8_t read(uint32_t offset) = 0;
    virtual void write(uint32_t offset, uint8_t value) = 0;
};

class AddressSpace {
public:
    static constexpr uint32_t size = 0x100000;
    AddressSpace();
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

    uint8_t read8(uint32_t linear);
    void write8(uint32_t linear, uint8_t value);
    uint16_t read16(uint32_t linear);
    void write16(uint32_t linear, uint16_t value);
    uint8_t read8(FarPtr p) { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }

    // Plain memory (no device window) for bulk access.
    uint8_t* plain(uint32_t linear) { return bytes_.get() + (linear & 0xFFFFF); }

    // Claims [start, start+length) for a device; nullptr gives it back.
    void map(uint32_t start, uint32_t length, MemoryWindow* window);

private:
    MemoryWindow* window_at(uint32_t linear, uint32_t& offset);
    struct Mapping {
        uint32_t start, length;
        MemoryWindow* window;
    };
    struct Unmap {
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t[], Unmap> bytes_;
    std::vector<Mapping> maps_;
};

class Cpu {
public:
    using Routine = std::function<void(Registers&)>;
    using PortRead = std::function<uint8_t()>;
    using PortWrite = std::function<void(uint8_t)>;

    AddressSpace& memory() { return memory_; }

    // Gives a host routine a far address it can be called at.
    FarPtr add_routine(Routine routine);
    // Frees the routine at `where`, for a device that goes: its address then
    // returns at once, like an IRET stub, and is never given out again.
    void remove_routine(FarPtr where);
    // Calls whatever routine lives at a far address (a far call, or an
    // interrupt routine called with flags pushed: the same for a host routine).
    // An address with no routine returns at once, like an IRET stub.
    void call(FarPtr where, Registers& regs);

    FarPtr vector(uint8_t n);
    void set_vector(uint8_t n, FarPtr where);
    // INT n: calls the routine the vector points at.
    void interrupt(uint8_t n, Registers& regs);
    // Installs a host routine as the handler of interrupt n.
    void set_handler(uint8_t n, Routine routine) { set_vector(n, add_routine(std::move(routine))); }

    // Port bus. A port with no device answers as a PC's open bus does: it
    // reads FFh and ignores writes. Mapping a port again replaces its handlers.
    void map_port(uint16_t port, PortRead read, PortWrite write);
    void unmap_port(uint16_t port);
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // The interrupt flag. While cleared, hardware interrupts (timer ticks) wait.
    void cli();
    void sti();
    bool interrupts_enabled() const { return interrupts_; }
    void on_interrupt_flag(std::function<void(bool enabled)> fn) { on_flag_ = std::move(fn); }

private:
    static constexpr uint16_t rom_segment = 0xF000;
    AddressSpace memory_;
    std::vector<Routine> routines_;
    // Only the ports a device claims, sorted by number: a PC has a few dozen
    // of its 65,536 in use.
    struct Port {
        uint16_t number;
        PortRead read;
        PortWrite write;
    };
    std::vector<Port>::iterator place_of(uint16_t port);
    Port* find_port(uint16_t port);
    std::vector<Port> ports_;
    bool interrupts_ = true;
    std::function<void(bool)> on_flag_;
};

// The ports a device has claimed, each given back as the claim goes: a
// device maps its ports through one, and its destructor names none of them.
class PortClaim {
public:
    explicit PortClaim(Cpu& cpu) : cpu_(cpu) {}
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    void map(uint16_t port, Cpu::PortRead read, Cpu::PortWrite write);

private:
    Cpu& cpu_;
    std::vector<uint16_t> ports_;
};

// Interrupt n pointed at a host routine for as long as the hook lives. As it
// goes, the vector gets back what it held before, unless a program has hooked
// it since (taking it back would cut that program out of the chain), and the
// routine is freed, so a stale far address to it returns at once.
class VectorHook {
public:
    VectorHook(Cpu& cpu, uint8_t n, Cpu::Routine routine);
    ~VectorHook();
    VectorHook(const VectorHook&) = delete;
    VectorHook& operator=(const VectorHook&) = delete;

    // What the vector held before: the routine to chain to.
    FarPtr previous() const { return previous_; }

private:
    Cpu& cpu_;
    uint8_t n_;
    FarPtr previous_, own_;
};

} // namespace pc
