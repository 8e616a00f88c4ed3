// Code page 437 <-> Unicode. Program text is code page 437; source literals
// are written in UTF-8 and turned into CP437 bytes at compile time with
// the _cp suffix:  outtextxy(10, 10, "Añadir"_cp);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Unicode code point of each CP437 byte (0..31 and 127 as their graphic forms).
extern const std::array<char32_t, 256> cp437_to_unicode;

constexpr std::array<char32_t, 128> cp437_high = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

// The CP437 byte of a code point, if it has one. Plain ASCII maps to itself.
constexpr std::optional<uint8_t> unicode_to_cp437(char32_t c) {
    if (c < 128) return static_cast<uint8_t>(c);
    for (size_t i = 0; i < cp437_high.size(); ++i)
        if (cp437_high[i] == c) return static_cast<uint8_t>(128 + i);
    return std::nullopt;
}

// Decodes one UTF-8 sequence at s[i], advancing i. Malformed bytes decode as
// U+FFFD.
constexpr char32_t decode_utf8(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        auto n = static_cast<unsigned char>(s[i]);
        if ((n & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

// The code a typed character gives: its own, or for a letter code page 437
// lacks (Á Í Ó Ú and the like) its plain letter's.
std::optional<uint8_t> typed_cp437(char32_t c);

std::string utf8_to_cp437(std::string_view utf8, bool* lossless = nullptr);
std::string cp437_to_utf8(std::string_view cp437);
void append_utf8(std::string& out, char32_t c);

// A UTF-8 literal turned into CP437 bytes at compile time; a character with no
// CP437 code fails the build.
template <size_t N> struct Cp437Literal {
    std::array<char, N> bytes{};
    size_t size = 0;
    consteval Cp437Literal(const char (&utf8)[N]) {
        std::string_view s(utf8, N - 1);
        size_t i = 0;
        while (i < s.size()) {
            auto code = unicode_to_cp437(decode_utf8(s, i));
            if (!code) throw "character without a code page 437 code";
            bytes[size++] = static_cast<char>(*code);
        }
        bytes[size] = '\0';
    }
};

template <Cp437Literal L> consteval const char* operator""_cp() { return L.bytes.data(); }

} // namespace pc
