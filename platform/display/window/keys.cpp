// The window's keys as a PC keyboard gives them. Keys that type a character
// come as text (the host's layout, dead keys and all); this table covers the
// rest: control keys, the cursor block, the keypad with NumLock off, the
// function keys with their shift keys, Ctrl+letter and Alt+letter.
#include "host_keys.h"
#include "pc/scan_codes.h"

#include <SDL.h>

namespace pc {
namespace {

struct Plain {
    SDL_Keycode key;
    uint8_t code;
    bool extended;
    uint8_t ctrl_code = 0; // with Ctrl held, when a PC gives a code of its own
};

constexpr Plain plain_keys[] = {
    {SDLK_RETURN, key_char::enter, false, 10},
    {SDLK_KP_ENTER, key_char::enter, false, 10},
    {SDLK_ESCAPE, key_char::esc, false},
    {SDLK_BACKSPACE, key_char::backspace, false, 127},
    {SDLK_TAB, key_char::tab, false},
    {SDLK_UP, scan::up, true},
    {SDLK_DOWN, scan::down, true},
    {SDLK_LEFT, scan::left, true, scan::ctrl_left},
    {SDLK_RIGHT, scan::right, true, scan::ctrl_right},
    {SDLK_HOME, scan::home, true, scan::ctrl_home},
    {SDLK_END, scan::end, true, scan::ctrl_end},
    {SDLK_PAGEUP, scan::page_up, true, scan::ctrl_page_up},
    {SDLK_PAGEDOWN, scan::page_down, true, scan::ctrl_page_down},
    {SDLK_INSERT, scan::insert, true},
    {SDLK_DELETE, scan::del, true},
};

// The keypad with NumLock off is a second cursor block; with NumLock on its
// keys type digits and come as text.
struct Keypad {
    SDL_Keycode key;
    uint8_t scan;
};
constexpr Keypad keypad_keys[] = {
    {SDLK_KP_7, scan::home},   {SDLK_KP_8, scan::up},       {SDLK_KP_9, scan::page_up},
    {SDLK_KP_4, scan::left},   {SDLK_KP_5, scan::keypad_5}, {SDLK_KP_6, scan::right},
    {SDLK_KP_1, scan::end},    {SDLK_KP_2, scan::down},     {SDLK_KP_3, scan::page_down},
    {SDLK_KP_0, scan::insert}, {SDLK_KP_PERIOD, scan::del},
};

HostKey pc_key(uint8_t code, bool extended) { return HostKey{HostKey::Kind::pc, code, extended}; }
HostKey window_key(HostKey::Kind kind) { return HostKey{kind, 0, false}; }

// Left Alt only: on many layouts the right one is AltGr, which types
// characters (@, #, ...) that must stay text.
bool alt_held(uint16_t mod) { return (mod & KMOD_LALT) != 0; }
bool ctrl_held(uint16_t mod) { return (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0; }

} // namespace

std::optional<HostKey> translate_window_key(int32_t sdl_keycode, uint16_t mod) {
    const SDL_Keycode k = sdl_keycode;
    if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return window_key(HostKey::Kind::full_screen);
    if (k == SDLK_PAUSE) return window_key(HostKey::Kind::pause);
    if (k == SDLK_PRINTSCREEN) return window_key(HostKey::Kind::screenshot);
    // Desktops take Print Screen for their own screenshots; these two reach
    // the window everywhere, and no program of the suite uses them.
    if (ctrl_held(mod) && !(mod & KMOD_SHIFT)) {
        if (k == SDLK_F5) return window_key(HostKey::Kind::screenshot);
        if (k == SDLK_F8) return window_key(HostKey::Kind::mute);
    }

    int function = k >= SDLK_F1 && k <= SDLK_F12 ? static_cast<int>(k - SDLK_F1) + 1 : 0;
    if (function) {
        scan::Shift held = mod & KMOD_ALT     ? scan::Shift::alt
                           : mod & KMOD_CTRL  ? scan::Shift::ctrl
                           : mod & KMOD_SHIFT ? scan::Shift::shift
                                              : scan::Shift::none;
        return pc_key(scan::function_key(function, held), true);
    }
    if (k == SDLK_TAB && (mod & KMOD_SHIFT)) return pc_key(scan::shift_tab, true);
    for (const auto& p : plain_keys)
        if (p.key == k) {
            if (ctrl_held(mod) && p.ctrl_code) return pc_key(p.ctrl_code, p.extended);
            return pc_key(p.code, p.extended);
        }
    if (!(mod & KMOD_NUM))
        for (const auto& p : keypad_keys)
            if (p.key == k) return pc_key(p.scan, true);

    if (k >= SDLK_a && k <= SDLK_z) {
        auto letter = static_cast<char>(k);
        if (alt_held(mod)) return pc_key(*scan::letter_key(letter), true);
        if (ctrl_held(mod)) return pc_key(static_cast<uint8_t>(letter - 'a' + 1), false);
    }
    if (k >= SDLK_0 && k <= SDLK_9 && alt_held(mod)) {
        int digit = static_cast<int>(k - SDLK_0);
        // Alt+1..Alt+9, then Alt+0 last, in the order of the keys.
        return pc_key(static_cast<uint8_t>(scan::alt_1 + (digit == 0 ? 9 : digit - 1)), true);
    }
    return std::nullopt;
}

bool window_text_is_key(uint16_t mod) { return alt_held(mod) || ctrl_held(mod); }

} // namespace pc
