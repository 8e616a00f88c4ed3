// The codes a PC keyboard puts in the BIOS keyboard buffer. A key that types
// a character gives that character (Enter 13, Esc 27, ...); a key that types
// none gives 0 and then its scan code, named here. The key script, the
// window's keys and the terminal's keys all speak these codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

// Characters of the keys that a program reads as control codes.
namespace key_char {
inline constexpr uint8_t backspace = 8, tab = 9, enter = 13, esc = 27;
} // namespace key_char

namespace scan {

// The cursor block and the keypad with NumLock off.
inline constexpr uint8_t home = 71, up = 72, page_up = 73, left = 75, keypad_5 = 76, right = 77, end = 79,
                         down = 80, page_down = 81, insert = 82, del = 83;
inline constexpr uint8_t shift_tab = 15;
inline constexpr uint8_t ctrl_left = 115, ctrl_right = 116, ctrl_end = 117, ctrl_page_down = 118,
                         ctrl_home = 119, ctrl_page_up = 132;

// F1..F10 come in four runs of ten: plain, Shift, Ctrl, Alt. F11 and F12,
// added to the keyboard later, sit after all the other codes.
inline constexpr uint8_t f1 = 59, shift_f1 = 84, ctrl_f1 = 94, alt_f1 = 104;
inline constexpr uint8_t f11 = 133, f12 = 134, shift_f11 = 135, ctrl_f11 = 137, alt_f11 = 139;

// Alt+1 .. Alt+9, Alt+0.
inline constexpr uint8_t alt_1 = 120;

enum class Shift { none, shift, ctrl, alt };

// Function key n (1..12) with a shift key held.
constexpr uint8_t function_key(int n, Shift held = Shift::none) {
    constexpr uint8_t low[] = {f1, shift_f1, ctrl_f1, alt_f1};
    constexpr uint8_t high[] = {f11, shift_f11, ctrl_f11, alt_f11};
    auto row = static_cast<int>(held);
    if (n <= 10) return static_cast<uint8_t>(low[row] + n - 1);
    return static_cast<uint8_t>(high[row] + n - 11);
}

// The scan code of a letter's key ('a'..'z'), which Alt+letter gives: the
// rows of the keyboard, QWERTYUIOP from 16, ASDFGHJKL from 30, ZXCVBNM from 44.
constexpr std::optional<uint8_t> letter_key(char letter) {
    constexpr std::array<uint8_t, 26> codes = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (letter < 'a' || letter > 'z') return std::nullopt;
    return codes[static_cast<size_t>(letter - 'a')];
}

} // namespace scan
} // namespace pc
