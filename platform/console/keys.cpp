// Terminal key sequences <-> PC scan codes. One table serves both ways: the
// console decodes what a terminal sends, the console box encodes the keys it
// hands to a child. The first sequence of a scan code is the one we send.
#include "pc/console.h"
#include "pc/cp437.h"

#include <charconv>

namespace pc {
namespace {

struct KeySequence {
    std::string_view sequence; // without its ESC
    uint8_t scan;
};

// xterm and Linux console forms; "[1;3P" style Alt forms are handled below.
constexpr KeySequence sequences[] = {
    {"[A", 72},    {"[B", 80},    {"[C", 77},   {"[D", 75}, // arrows
    {"OA", 72},    {"OB", 80},    {"OC", 77},   {"OD", 75},
    {"[H", 71},    {"OH", 71},    {"[1~", 71},  {"[7~", 71}, // Home
    {"[F", 79},    {"OF", 79},    {"[4~", 79},  {"[8~", 79}, // End
    {"[2~", 82},   {"[3~", 83},   {"[5~", 73},  {"[6~", 81}, // Ins Del PgUp PgDn
    {"OP", 59},    {"OQ", 60},    {"OR", 61},   {"OS", 62},  // F1-F4
    {"[11~", 59},  {"[12~", 60},  {"[13~", 61}, {"[14~", 62},
    {"[15~", 63},  {"[17~", 64},  {"[18~", 65}, {"[19~", 66}, // F5-F10
    {"[20~", 67},  {"[21~", 68},  {"[[A", 59},  {"[[B", 60},
    {"[[C", 61},   {"[[D", 62},   {"[[E", 63}, // Linux console
    {"[23~", 133}, {"[24~", 134},              // F11 F12
    {"[E", 76},    {"OE", 76},    {"[G", 76},  // keypad 5
};

constexpr uint8_t f1 = 59, f10 = 68, alt_f1 = 104, alt_f10 = 113;
constexpr int alt_modifier = 3; // xterm's modifier parameter for Alt

std::string_view first_sequence(uint8_t scan) {
    for (const auto& k : sequences)
        if (k.scan == scan) return k.sequence;
    return {};
}

} // namespace

std::optional<uint8_t> scan_code_of_sequence(std::string_view seq) {
    for (const auto& k : sequences)
        if (k.sequence == seq) return k.scan;
    // Modified keys: CSI 1 ; M letter  or  CSI n ; M ~. Alt on F1-F10 gives
    // the PC's Alt+F codes; other modifiers are dropped.
    auto semi = seq.find(';');
    if (seq.size() < 4 || seq[0] != '[' || semi == std::string_view::npos) return std::nullopt;
    int modifier = 0;
    auto tail = seq.substr(semi + 1);
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), modifier);
    if (ec != std::errc() || end != tail.data() + tail.size() - 1) return std::nullopt;
    std::string plain(seq.substr(0, semi));
    char final = seq.back();
    if (final == '~')
        plain += '~';
    else if (plain == "[1")
        plain = std::string("O") + final;
    else
        return std::nullopt;
    auto scan = scan_code_of_sequence(plain);
    if (scan && modifier == alt_modifier && *scan >= f1 && *scan <= f10)
        return static_cast<uint8_t>(*scan - f1 + alt_f1);
    return scan;
}

std::string terminal_key_bytes(uint8_t code, bool extended) {
    std::string out;
    if (!extended) {
        if (code == 13)
            out = "\r";
        else if (code == 8)
            out = "\x7f";
        else if (code < 128)
            out = std::string(1, static_cast<char>(code));
        else
            append_utf8(out, cp437_high[code - 128]);
        return out;
    }
    if (code >= alt_f1 && code <= alt_f10) {
        auto plain = first_sequence(static_cast<uint8_t>(code - alt_f1 + f1));
        // "OP" -> "[1;3P", "[15~" -> "[15;3~"
        if (plain[0] == 'O') return std::string("\x1b[1;3").append(1, plain[1]);
        return std::string("\x1b").append(plain.substr(0, plain.size() - 1)).append(";3~");
    }
    auto seq = first_sequence(code);
    if (seq.empty()) return {};
    return std::string("\x1b").append(seq);
}

} // namespace pc
