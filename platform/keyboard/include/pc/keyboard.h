// The keyboard buffer of the machine: the codes of the keys typed and not
// yet read, oldest first, as a PC's BIOS keeps them. An extended key is 0
// then its scan code (pc/scan_codes.h). The machine fills it, from the host's
// keys or a key script, and the programs' key calls read it through the
// machine; the buffer itself knows neither.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Keyboard {
public:
    void push(uint8_t code) { buffer_.push_back(code); }
    void push_extended(uint8_t scan) {
        buffer_.push_back(0);
        buffer_.push_back(scan);
    }
    bool empty() const { return buffer_.empty(); }
    // The oldest code; the buffer must not be empty.
    uint8_t pop() {
        uint8_t code = buffer_.front();
        buffer_.pop_front();
        return code;
    }

private:
    std::deque<uint8_t> buffer_;
};

} // namespace pc
