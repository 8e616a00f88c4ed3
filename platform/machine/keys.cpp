// The keys a program reads: the key script typed into the keyboard buffer,
// its actions run in the machine's time, or the host's keys.
#include "pc/machine.h"

namespace pc {

void Machine::set_key_script(std::vector<ScriptItem> items) {
    script_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    scripted_ = true;
}

// Runs the actions at the head of the script and moves a key that reaches the
// head into the buffer. Returns false while a {wait} holds the script back.
bool Machine::run_script_head(bool blocking) {
    while (!script_.empty()) {
        ScriptItem& head = script_.front();
        switch (head.kind) {
        case ScriptItem::Kind::key:
            if (!keyboard_.empty()) return true; // one key at a time, in order
            for (uint8_t code : head.bytes) keyboard_.push(code);
            script_.pop_front();
            return true;
        case ScriptItem::Kind::shot:
            script_shot(head.name);
            script_.pop_front();
            break;
        case ScriptItem::Kind::mouse:
            set_pointer(head.x, head.y);
            script_.pop_front();
            break;
        case ScriptItem::Kind::wait: {
            if (!script_waiting_) {
                script_waiting_ = true;
                script_wait_until_us_ = clock_.now_us() + static_cast<uint64_t>(head.wait_ms) * 1000;
            }
            if (clock_.now_us() < script_wait_until_us_) {
                if (!blocking) return false;
                // A blocking read moves the clock straight to the end of the wait.
                wait_until_us(script_wait_until_us_);
            }
            script_waiting_ = false;
            script_.pop_front();
            break;
        }
        }
    }
    return true;
}

void Machine::key_script_used_up_now() {
    // Headless, nobody else can type: the run is over.
    if (settings_.headless) {
        script_shot("exit");
        end(3);
    }
}

bool Machine::poll_key(bool program_spin) {
    const uint64_t asked_us = clock_.now_us();
    service(0);
    if (scripted_ && keyboard_.empty()) {
        run_script_head(false);
        if (keyboard_.empty() && script_.empty()) key_script_used_up_now();
    } else if (!scripted_ && keyboard_.empty() && settings_.headless) {
        key_script_used_up_now();
    }
    if (!keyboard_.empty()) return true;
    // A program that asks again at once, having done nothing since the last
    // empty answer, spins waiting for a key: in real time it then waits for
    // the host's next event (a key, the pointer) or the next timed event,
    // rather than wake the host's processor every millisecond.
    if (program_spin && clock_.speed() != Speed::instant && asked_us - last_empty_poll_us_ < spin_gap_us)
        service(spin_wait_ms);
    // An empty poll costs a millisecond of program time: an instant clock moves
    // on (so waits end even in a busy loop), a real one sleeps (so a polling
    // program does not spin the host's processor).
    clock_.advance_us(1000);
    last_empty_poll_us_ = clock_.now_us();
    return false;
}

uint8_t Machine::read_key() {
    for (;;) {
        if (scripted_ && keyboard_.empty()) run_script_head(true);
        if (!keyboard_.empty()) return keyboard_.pop();
        if (settings_.headless) key_script_used_up_now();
        service(10);
        if (clock_.speed() == Speed::instant) clock_.advance_us(1000);
    }
}

bool Machine::take_key(std::vector<uint8_t>& key) {
    if (!poll_key()) return false;
    key.clear();
    uint8_t first = keyboard_.pop();
    key.push_back(first);
    if (first == 0) {
        if (keyboard_.empty() && scripted_) run_script_head(true);
        if (!keyboard_.empty()) key.push_back(keyboard_.pop());
    }
    return true;
}

} // namespace pc
