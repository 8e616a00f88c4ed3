// The system timer: channel 0 of the interval timer as a PC's BIOS programs
// it, raising interrupt 8 every 65536 / 1193182 s (about 18.2 times a second)
// on the machine's clock, and the BIOS routine that interrupt starts at.
//
// The BIOS routine counts ticks since midnight in the data area (0040:006Ch,
// with the day-rolled-over flag at 0040:0070h) and then calls interrupt 1Ch,
// the user tick hook. A program hooks the tick by replacing vector 8 and
// calling the routine it found there first, as on a PC.
//
// Ticks are clock events: they run on the program's own thread inside the
// platform call that moves the clock (a key poll, a wait, a port read), and
// wait while the CPU's interrupt flag is cleared. Start at install_timer().
#pragma once

#include "pc/machine.h"

#include <cstdint>

namespace pc {

class Timer : public Device {
public:
    static constexpr double tick_us = 65536.0 / 1193182.0 * 1e6; // 54925.4 us
    static constexpr uint32_t ticks_a_day = 0x1800B0;            // the BIOS wraps here
    static constexpr uint32_t tick_count_at = 0x46C;             // 0040:006C, 32 bits
    static constexpr uint32_t midnight_flag_at = 0x470;          // 0040:0070

    // Points vector 8 at the BIOS routine and starts ticking.
    explicit Timer(Machine& machine);
    // Stops ticking, gives vector 8 back to what it held before (unless a
    // program has hooked it since: the program gives it back) and frees the
    // BIOS routine.
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The BIOS tick count since midnight.
    uint32_t ticks() const;

private:
    Machine& machine_;
    Clock::EventId event_;
    VectorHook bios_routine_; // interrupt 8
};

// The machine's timer, started on first use.
Timer& install_timer(Machine& machine = Machine::current());

} // namespace pc
