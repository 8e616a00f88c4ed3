// Terminal key sequences <-> PC scan codes. One table serves both ways: the
// console decodes what a terminal sends, the console box encodes the keys it
// hands to a child. The first sequence of a scan code is the one we send.
#include "pc/keyboard.h"

#include "pc/cp437.h"
#include "pc/scan_codes.h"

#include <charconv>

namespace pc {
namespace {

struct KeySequence {
    std::string_view sequence; // without its ESC
    uint8_t scan;
};

// xterm and Linux console forms; "[1;3P" style Alt forms are handled below.
constexpr uint8_t f(int n) { return scan::function_key(n); }

constexpr KeySequence sequences[] = {
    {"[A", scan::up},      {"[B", scan::down},     {"[C", scan::right},    {"[D", scan::left},
    {"OA", scan::up},      {"OB", scan::down},     {"OC", scan::right},    {"OD", scan::left},
    {"[H", scan::home},    {"OH", scan::home},     {"[1~", scan::home},    {"[7~", scan::home},
    {"[F", scan::end},     {"OF", scan::end},      {"[4~", scan::end},     {"[8~", scan::end},
    {"[2~", scan::insert}, {"[3~", scan::del},     {"[5~", scan::page_up}, {"[6~", scan::page_down},
    {"OP", f(1)},          {"OQ", f(2)},           {"OR", f(3)},           {"OS", f(4)},
    {"[11~", f(1)},        {"[12~", f(2)},         {"[13~", f(3)},         {"[14~", f(4)},
    {"[15~", f(5)},        {"[17~", f(6)},         {"[18~", f(7)},         {"[19~", f(8)},
    {"[20~", f(9)},        {"[21~", f(10)},        {"[[A", f(1)},          {"[[B", f(2)}, // Linux console
    {"[[C", f(3)},         {"[[D", f(4)},          {"[[E", f(5)},          {"[23~", f(11)},
    {"[24~", f(12)},       {"[E", scan::keypad_5}, {"OE", scan::keypad_5}, {"[G", scan::keypad_5},
};

constexpr uint8_t f1 = scan::f1, f10 = f(10), alt_f1 = scan::alt_f1,
                  alt_f10 = scan::function_key(10, scan::Shift::alt);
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
        if (code == key_char::enter)
            out = "\r";
        else if (code == key_char::backspace)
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
