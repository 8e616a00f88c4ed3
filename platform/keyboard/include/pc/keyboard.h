// The keyboard buffer of the machine: the codes of the keys typed and not
// yet read, oldest first, as a PC's BIOS keeps them. An extended key is 0
// then its scan code (pc/scan_codes.h). The machine fills it, from the host's
// keys or a key script, and the programs' key calls read it through the
// machine; the buffer itself knows neither.
//
// Below it, the keys of a terminal: the sequences a terminal sends for the
// PC's keys, both ways. The console reads a terminal's keys with them; the
// console box writes the keys it hands to a child program on its
// pseudo-terminal. The key script's reader is pc/keyscript.h.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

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

// The bytes a terminal sends for a key: a code page 437 character as UTF-8
// (Enter as CR, Backspace as DEL), or for an extended key (0 + scan code)
// its escape sequence. Empty for a scan code no terminal key sends.
std::string terminal_key_bytes(uint8_t code, bool extended);

// The scan code of a terminal escape sequence, given without its ESC: "[A",
// "OP", "[15~", "[1;3P" (Alt+F1 is 104). Nothing for a sequence we do not know.
std::optional<uint8_t> scan_code_of_sequence(std::string_view sequence);

} // namespace pc
