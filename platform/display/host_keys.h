// What a key pressed in the window means: a PC key (the codes of
// pc/scan_codes.h), or one of the window's own keys that no program sees.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

struct HostKey {
    enum class Kind {
        pc,          // code (and extended: 0 then code) goes to the program
        pause,       // Pause: the machine stops until the next key
        screenshot,  // Print Screen, or Ctrl+F5 where the desktop keeps Print: the picture to a PNG
        full_screen, // Alt+Enter
        mute,        // Ctrl+F8: the speaker silent, or back
    };
    Kind kind = Kind::pc;
    uint8_t code = 0;
    bool extended = false;
    friend bool operator==(const HostKey&, const HostKey&) = default;
};

// Translates a key press of the window (an SDL_Keycode and the SDL_Keymod
// held with it). Keys that type a character arrive as text instead and give
// nothing here, except where a PC gives a control code or a scan code for
// them (Ctrl+letter, Alt+letter, the keypad with NumLock off).
std::optional<HostKey> translate_window_key(int32_t sdl_keycode, uint16_t sdl_mod);

// True when text typed with these modifiers held is a PC key that
// translate_window_key already gave (Alt+letter), so the text is dropped.
bool window_text_is_key(uint16_t sdl_mod);

} // namespace pc
