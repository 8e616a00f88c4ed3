// The key script of VPC_KEYS: typed text, named keys and actions, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The largest key script taken, in bytes: a script is typed by hand or
// written by a test, and each of its items costs far more than its byte.
inline constexpr std::size_t max_key_script_bytes = std::size_t{1} << 20;

struct ScriptItem {
    enum class Kind { key, wait, shot, mouse };
    Kind kind = Kind::key;
    // key: the bytes the keyboard buffer gets (one, or 0 then a scan code).
    std::vector<uint8_t> bytes;
    int wait_ms = 0;  // wait
    std::string name; // shot: file name without .png
    int x = 0, y = 0; // mouse: picture pixel
};

// Parses a script. UTF-8 text is typed as code page 437; {enter} {esc} {bs}
// {tab} {up} {down} {left} {right} {f1}..{f10} {alt-f1}..{alt-f10} {0xNN}
// {{ {wait:MS} {shot:NAME} {mouse:X,Y}. Line ends are ignored. On an unknown
// item, a character with no code page 437 code or a script longer than
// max_key_script_bytes, returns nothing and says why, in Spanish when
// `spanish` (the words of a program that speaks it).
std::optional<std::vector<ScriptItem>> parse_key_script(std::string_view text, std::string& error,
                                                        bool spanish = false);

} // namespace pc
