// Program time, real or virtual, and the timed events that run on it.
#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace pc {
namespace {

// Keeps program time in microseconds, either as a virtual counter that moves when asked or as the
// host's steady clock less the time spent stopped. Repeating events have no thread of their own:
// they run inside advance_to_us, run_due or the release of a hold, on the caller's thread.
int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Clock::Clock(Speed speed) : speed_(speed), start_ns_(steady_ns()) {}

uint64_t Clock::now_us() {
    if (speed_ == Speed::instant) return virtual_us_;
    int64_t now = stopped() ? stopped_at_ns_ : steady_ns();
    return static_cast<uint64_t>((now - start_ns_) / 1000);
}

// On restart the start moves forward by the length of the pause: stopped at 5 s and restarted at 8
// s, it moves 3 s and program time goes on from 5 s.
void Clock::stop(bool stopped) {
    if (stopped == this->stopped()) return;
    if (stopped)
        stopped_at_ns_ = steady_ns();
    else
        start_ns_ += steady_ns() - std::exchange(stopped_at_ns_, -1);
}

void Clock::advance_to_us(uint64_t t_us) {
    if (speed_ == Speed::instant) {
        // Jump from event to event so each runs at its own time.
        run_until(t_us);
        // Time never goes back: t_us may be past already, or an event may have advanced the clock
        // further.
        if (t_us > virtual_us_) virtual_us_ = t_us;
        return;
    }
    for (;;) {
        run_due();
        uint64_t now = now_us();
        if (now >= t_us) return;
        uint64_t next = t_us;
        // Held events are left out, since run_due would not run them and an overdue one would keep
        // this loop from sleeping.
        if (!held_)
            for (const auto& e : events_) next = std::min<uint64_t>(next, static_cast<uint64_t>(e.due_us));
        if (next > now) std::this_thread::sleep_for(std::chrono::microseconds(next - now));
    }
}

void Clock::run_due() { run_until(now_us()); }

std::optional<uint64_t> Clock::next_due_us() const {
    if (held_ || events_.empty()) return std::nullopt;
    auto due = std::min_element(events_.begin(), events_.end(),
                                [](const Event& a, const Event& b) { return a.due_us < b.due_us; });
    return static_cast<uint64_t>(std::max(0.0, due->due_us));
}

void Clock::run_until(uint64_t t_us) {
    if (held_ || running_) return; // an event's own work never re-enters the queue
    running_ = true;
    for (;;) {
        // Searched afresh each turn, because a callback may add or cancel events and so invalidate
        // the iterator.
        auto due = std::min_element(events_.begin(), events_.end(),
                                    [](const Event& a, const Event& b) { return a.due_us < b.due_us; });
        if (due == events_.end() || due->due_us > static_cast<double>(t_us) || held_) break;
        if (speed_ == Speed::instant && due->due_us > static_cast<double>(virtual_us_))
            virtual_us_ = static_cast<uint64_t>(due->due_us);
        // Counted from the old due time, so lateness does not add up and missed turns are made up:
        // due at 5000 with period 1000, a run until 8000 calls it four times.
        due->due_us += due->period_us;
        auto fn = due->fn; // the event may cancel itself
        fn();
    }
    running_ = false;
}

Clock::EventId Clock::every_us(double period_us, std::function<void()> fn) {
    EventId id = next_id_++;
    events_.push_back(Event{id, period_us, static_cast<double>(now_us()) + period_us, std::move(fn)});
    return id;
}

void Clock::cancel(EventId id) {
    std::erase_if(events_, [id](const Event& e) { return e.id == id; });
}

void Clock::hold_events(bool held) {
    held_ = held;
    if (!held_) run_due();
}

} // namespace pc
