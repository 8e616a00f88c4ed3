// Code page 437 <-> UTF-8 conversions at run time.
#include "pc/cp437.h"

namespace pc {

// Converts between code page 437, Unicode and UTF-8 while the program runs. This table gives the
// way out of the code page, and its upper half comes from cp437_high, the array unicode_to_cp437()
// searches for the way back, so the two directions agree there. The string conversions work a
// character at a time through append_utf8() and decode_utf8().
const std::array<char32_t, 256> cp437_to_unicode = [] {
    // The graphic forms a PC shows for the control codes 0..31 and 127.
    constexpr char32_t low[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = cp437_high[i];
    return t;
}();

std::optional<uint8_t> typed_cp437(char32_t c) {
    if (auto code = unicode_to_cp437(c)) return code;
    // The two strings run in parallel, so a letter added to one needs its partner at the same
    // index in the other: Í is at 7, and plain[7] is 'I'.
    static constexpr std::u32string_view accented = U"ÁÀÂÃÈÊËÍÌÎÏÓÒÔÕÚÙÛÝãõý";
    static constexpr std::string_view plain = "AAAAEEEIIIIOOOOUUUYaoy";
    if (auto at = accented.find(c); at != std::u32string_view::npos) return static_cast<uint8_t>(plain[at]);
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 + 6 bits: ñ, F1h, gives C3 B1.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        // Where char is signed, bytes from 80h up would be negative and index outside the table.
        auto b = static_cast<unsigned char>(ch);
        // Control codes stay themselves on a terminal: line ends, bells, escapes.
        append_utf8(out, b < 128 ? b : cp437_to_unicode[b]);
    }
    return out;
}

std::string utf8_to_cp437(std::string_view utf8, bool* lossless) {
    std::string out;
    bool ok = true;
    size_t i = 0;
    while (i < utf8.size()) {
        // decode_utf8() moves i on by at least one byte, even for malformed input, so the loop
        // ends. Malformed input comes back as U+FFFD, which has no code and so counts as a loss.
        auto code = unicode_to_cp437(decode_utf8(utf8, i));
        if (code) {
            out += static_cast<char>(*code);
        } else {
            out += '?';
            ok = false;
        }
    }
    if (lossless) *lossless = ok;
    return out;
}

} // namespace pc
