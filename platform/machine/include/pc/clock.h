// Program time. Every wait of the emulated PC asks this clock: in real speed it
// sleeps, in instant speed it jumps, so the same code paths run in tests and
// in the window. Timed events (timer ticks) run in order, on the program's own
// thread, before the call that moved the clock returns.
#pragma once

#include "pc/settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pc {

class Clock {
public:
    explicit Clock(Speed speed);

    Speed speed() const { return speed_; }
    // Microseconds of program time since start.
    uint64_t now_us();
    // Moves program time on to `t_us` (sleeping in real speed) and runs the
    // events that fell due on the way.
    void advance_to_us(uint64_t t_us);
    void advance_us(uint64_t d_us) { advance_to_us(now_us() + d_us); }
    // Runs the events that are due now (real speed: as time went by).
    void run_due();
    // Program time at which the next timed event falls due; none while
    // events are held or there are none.
    std::optional<uint64_t> next_due_us() const;

    using EventId = int;
    // A periodic event, first due one period from now. Periods are in
    // microseconds and may be fractional (18.2 Hz ticks).
    EventId every_us(double period_us, std::function<void()> fn);
    void cancel(EventId id);
    // While held (interrupts disabled), due events wait; they run when released.
    void hold_events(bool held);
    // While stopped (the machine paused), program time stands still, even in
    // real speed: the time stopped is left out of program time.
    void stop(bool stopped);
    bool stopped() const { return stopped_at_ns_ >= 0; }

private:
    struct Event {
        EventId id;
        double period_us;
        double due_us;
        std::function<void()> fn;
    };
    void run_until(uint64_t t_us);

    Speed speed_;
    uint64_t virtual_us_ = 0;
    int64_t start_ns_ = 0;
    std::vector<Event> events_;
    EventId next_id_ = 1;
    bool held_ = false;
    bool running_ = false;
    int64_t stopped_at_ns_ = -1;
};

} // namespace pc
