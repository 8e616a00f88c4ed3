// The system timer and the BIOS routine of interrupt 8.
#include "pc/timer.h"

namespace pc {

namespace {

// What a PC's BIOS does on each tick: count it, note midnight, call the user
// hook (interrupt 1Ch). The routine keeps no state of its own: the count
// lives in the data area, where programs read it.
void bios_tick(Cpu& cpu, Registers& regs) {
    auto& memory = cpu.memory();
    uint32_t count = memory.read16(Timer::tick_count_at) | uint32_t(memory.read16(Timer::tick_count_at + 2))
                                                               << 16;
    if (++count >= Timer::ticks_a_day) {
        count = 0;
        memory.write8(Timer::midnight_flag_at, 1);
    }
    memory.write16(Timer::tick_count_at, uint16_t(count));
    memory.write16(Timer::tick_count_at + 2, uint16_t(count >> 16));
    cpu.interrupt(0x1C, regs);
}

} // namespace

Timer::Timer(Machine& machine)
    : machine_(machine),
      bios_routine_(machine.cpu(), 8, [&cpu = machine.cpu()](Registers& regs) { bios_tick(cpu, regs); }) {
    Cpu& cpu = machine.cpu();
    // A hardware interrupt: whatever the main program had in its registers
    // is none of the handler's business, so each tick starts from a blank set.
    event_ = machine.clock().every_us(tick_us, [&cpu] {
        Registers regs;
        cpu.interrupt(8, regs);
    });
}

Timer::~Timer() {
    machine_.clock().cancel(event_); // the hook then gives vector 8 back
}

uint32_t Timer::ticks() const {
    auto& memory = machine_.cpu().memory();
    return memory.read16(tick_count_at) | uint32_t(memory.read16(tick_count_at + 2)) << 16;
}

Timer& install_timer(Machine& machine) {
    return machine.device<Timer>([&] { return std::make_unique<Timer>(machine); });
}

} // namespace pc
