// The keyboard buffer and the key script that feeds it.
#include "pc/keyboard.h"

namespace pc {

Keyboard::Keyboard(KeyboardHost& host) : host_(host) {}

void Keyboard::set_script(std::vector<ScriptItem> items) {
    script_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    scripted_ = true;
}

void Keyboard::push(uint8_t code) {
    // While a script types, the host keyboard stays out of the way.
    if (scripted_ && !script_.empty()) return;
    buffer_.push_back(code);
}

void Keyboard::push_extended(uint8_t scan) {
    if (scripted_ && !script_.empty()) return;
    buffer_.push_back(0);
    buffer_.push_back(scan);
}

// Runs the actions at the head of the script and moves a key that reaches the
// head into the buffer. Returns false while a {wait} holds the script back.
bool Keyboard::run_head_actions(bool blocking) {
    while (!script_.empty()) {
        ScriptItem& head = script_.front();
        switch (head.kind) {
        case ScriptItem::Kind::key:
            if (!buffer_.empty()) return true; // one key at a time, in order
            buffer_.insert(buffer_.end(), head.bytes.begin(), head.bytes.end());
            script_.pop_front();
            return true;
        case ScriptItem::Kind::shot:
            host_.key_shot(head.name);
            script_.pop_front();
            break;
        case ScriptItem::Kind::mouse:
            host_.key_pointer(head.x, head.y);
            script_.pop_front();
            break;
        case ScriptItem::Kind::wait: {
            if (!waiting_) {
                waiting_ = true;
                wait_until_us_ = host_.key_clock_us() + static_cast<uint64_t>(head.wait_ms) * 1000;
            }
            if (host_.key_clock_us() < wait_until_us_) {
                if (!blocking) return false;
                // A blocking read moves the clock straight to the end of the wait.
                host_.key_wait_until_us(wait_until_us_);
            }
            waiting_ = false;
            script_.pop_front();
            break;
        }
        }
    }
    return true;
}

void Keyboard::script_used_up_now() {
    // Headless, nobody else can type: the run is over.
    if (host_.key_headless()) {
        host_.key_shot("exit");
        host_.key_end(3);
    }
}

bool Keyboard::poll(bool program_spin) {
    const uint64_t asked_us = host_.key_clock_us();
    host_.key_serve(0);
    if (scripted_ && buffer_.empty()) {
        run_head_actions(false);
        if (buffer_.empty() && script_.empty()) script_used_up_now();
    } else if (!scripted_ && buffer_.empty() && host_.key_headless()) {
        script_used_up_now();
    }
    if (!buffer_.empty()) return true;
    // A program that asks again at once, having done nothing since the last
    // empty answer, spins waiting for a key: in real time it then waits for
    // the host's next event (a key, the pointer) or the next timed event,
    // rather than wake the host's processor every millisecond.
    if (program_spin && !host_.key_clock_jumps() && asked_us - last_empty_poll_us_ < spin_gap_us)
        host_.key_serve(spin_wait_ms);
    // An empty poll costs a millisecond of program time: an instant clock moves
    // on (so waits end even in a busy loop), a real one sleeps (so a polling
    // program does not spin the host's processor).
    host_.key_clock_advance_us(1000);
    last_empty_poll_us_ = host_.key_clock_us();
    return false;
}

uint8_t Keyboard::read() {
    for (;;) {
        if (scripted_ && buffer_.empty()) run_head_actions(true);
        if (!buffer_.empty()) {
            uint8_t code = buffer_.front();
            buffer_.pop_front();
            return code;
        }
        if (host_.key_headless()) script_used_up_now();
        host_.key_serve(10);
        if (host_.key_clock_jumps()) host_.key_clock_advance_us(1000);
    }
}

bool Keyboard::take(std::vector<uint8_t>& key) {
    if (!poll()) return false;
    key.clear();
    uint8_t first = buffer_.front();
    buffer_.pop_front();
    key.push_back(first);
    if (first == 0) {
        if (buffer_.empty() && scripted_) run_head_actions(true);
        if (!buffer_.empty()) {
            key.push_back(buffer_.front());
            buffer_.pop_front();
        }
    }
    return true;
}

} // namespace pc
