// The keys of a terminal: the sequences a terminal sends for the PC's keys,
// both ways. The console reads a terminal's keys with them; the console box
// writes the keys it hands to a child program on its pseudo-terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The bytes a terminal sends for a key: a code page 437 character as UTF-8
// (Enter as CR, Backspace as DEL), or for an extended key (0 + scan code)
// its escape sequence. Empty for a scan code no terminal key sends.
std::string terminal_key_bytes(uint8_t code, bool extended);

// The scan code of a terminal escape sequence, given without its ESC: "[A",
// "OP", "[15~", "[1;3P" (Alt+F1 is 104). Nothing for a sequence we do not know.
std::optional<uint8_t> scan_code_of_sequence(std::string_view sequence);

} // namespace pc
