// The keyboard: the BIOS keyboard buffer of the machine, fed by a key script
// (VPC_KEYS) or by the host's keys. Codes are bytes as a PC's keyboard buffer
// gives them: an extended key is 0 then its scan code (pc/scan_codes.h).
//
// The keyboard waits in the time of the machine it belongs to and runs the
// script's actions there: KeyboardHost is what it asks of that machine.
#pragma once

#include "pc/keyscript.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pc {

// What the keyboard needs of its machine.
class KeyboardHost {
public:
    // Program time, and letting it pass: at instant speed the clock jumps,
    // in real time it sleeps.
    virtual uint64_t key_clock_us() = 0;
    virtual void key_clock_advance_us(uint64_t us) = 0;
    virtual bool key_clock_jumps() const = 0;
    // Lets program time run to until_us while the host is served.
    virtual void key_wait_until_us(uint64_t until_us) = 0;
    // Serves the host (its events, the picture), waiting at most wait_ms.
    virtual void key_serve(int wait_ms) = 0;
    // The script's actions: a snapshot NAME.png, the mouse moved.
    virtual void key_shot(const std::string& name) = 0;
    virtual void key_pointer(int x, int y) = 0;
    // Headless, nobody but the script can type; when it is used up the run
    // is over: the last picture is kept and the program ends with `status`.
    virtual bool key_headless() const = 0;
    [[noreturn]] virtual void key_end(int status) = 0;

protected:
    ~KeyboardHost() = default;
};

class Keyboard {
public:
    explicit Keyboard(KeyboardHost& host);

    // Takes a parsed script; without one the host types.
    void set_script(std::vector<ScriptItem> items);
    bool scripted() const { return scripted_; }
    bool script_used_up() const { return scripted_ && script_.empty(); }

    // Poll: runs the actions at the head of the script, then answers whether a
    // key is waiting. A poll that finds none moves the clock on by 1 ms.
    // `program_spin`: the program itself asks (kbhit), so that one asking
    // again at once after an empty answer, doing nothing between, is
    // spinning on it and may be kept waiting for the host's next event.
    bool poll(bool program_spin = false);
    // Blocking read of one byte.
    uint8_t read();
    // Host input (window events, a child's console box).
    void push(uint8_t code);
    void push_extended(uint8_t scan);
    // Takes the next whole key without waiting, if there is one (0 + scan come
    // together). Used by the console box to hand keys to a child.
    bool take(std::vector<uint8_t>& key);

private:
    bool run_head_actions(bool blocking);
    void script_used_up_now();

    KeyboardHost& host_;
    std::deque<uint8_t> buffer_;
    std::deque<ScriptItem> script_;
    bool scripted_ = false;
    bool waiting_ = false; // a {wait} item is at the head
    uint64_t wait_until_us_ = 0;
    // When the last poll that found no key returned, in program time. A poll
    // asked less than spin_gap_us after it is the program spinning on poll().
    static constexpr uint64_t spin_gap_us = 200;
    static constexpr int spin_wait_ms = 10;
    uint64_t last_empty_poll_us_ = 0;
};

} // namespace pc
