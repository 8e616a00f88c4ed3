// The window's keys reach a program with the codes a PC keyboard gives.
#include "host_keys.h"
#include "pc/scan_codes.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace pc {
namespace {

// Expected values are written as plain numbers, not as the scan:: constants the translation uses,
// so a constant changed by mistake fails here. The flag tells equal codes apart: 15 with it set is
// Shift+Tab.
HostKey pc(uint8_t code, bool extended) { return HostKey{HostKey::Kind::pc, code, extended}; }
HostKey own(HostKey::Kind kind) { return HostKey{kind, 0, false}; }

// One key press and what the translation must make of it.
struct Case {
    const char* what;
    SDL_Keycode key;
    // SDL's modifier bits, lock states included; left and right keys have separate bits, which
    // matters for Alt.
    uint16_t mod;
    // Empty when the key must yield no code and is left to arrive as typed text.
    std::optional<HostKey> expected;
};

// Several rows pin the order of the checks in translate_window_key. Ctrl+Alt+F5 is no screenshot
// because ctrl_held refuses any Alt; it falls through to the function keys, where Alt wins over
// Ctrl and gives 108. Alt+digit counts from 120 in keyboard order, so Alt+1 is 120 + 0 and Alt+0
// is 120 + 9 = 129.
TEST(WindowKeys, EachKeyGivesThePcCode) {
    // NumLock may change only the keypad's cursor and digit keys: keypad Enter and F12 keep their
    // codes with it on.
    const uint16_t num = KMOD_NUM;
    const Case cases[] = {
        {"Enter", SDLK_RETURN, 0, pc(13, false)},
        {"keypad Enter", SDLK_KP_ENTER, num, pc(13, false)},
        {"Esc", SDLK_ESCAPE, 0, pc(27, false)},
        {"Backspace", SDLK_BACKSPACE, 0, pc(8, false)},
        {"Tab", SDLK_TAB, 0, pc(9, false)},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, pc(15, true)},
        {"Up", SDLK_UP, 0, pc(72, true)},
        {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, pc(115, true)},
        {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_RCTRL, pc(132, true)},
        {"Del", SDLK_DELETE, 0, pc(83, true)},
        // The keypad with NumLock off is a cursor block ...
        {"KP_8 NumLock off", SDLK_KP_8, 0, pc(72, true)},
        {"KP_2 NumLock off", SDLK_KP_2, 0, pc(80, true)},
        {"KP_4 NumLock off", SDLK_KP_4, 0, pc(75, true)},
        {"KP_6 NumLock off", SDLK_KP_6, 0, pc(77, true)},
        {"KP_7 NumLock off", SDLK_KP_7, 0, pc(71, true)},
        {"KP_1 NumLock off", SDLK_KP_1, 0, pc(79, true)},
        {"KP_9 NumLock off", SDLK_KP_9, 0, pc(73, true)},
        {"KP_3 NumLock off", SDLK_KP_3, 0, pc(81, true)},
        {"KP_0 NumLock off", SDLK_KP_0, 0, pc(82, true)},
        {"KP_. NumLock off", SDLK_KP_PERIOD, 0, pc(83, true)},
        // ... and with NumLock on its digits come as typed text.
        {"KP_8 NumLock on", SDLK_KP_8, num, std::nullopt},
        {"F1", SDLK_F1, 0, pc(59, true)},
        {"F10", SDLK_F10, 0, pc(68, true)},
        {"F11", SDLK_F11, 0, pc(133, true)},
        {"F12", SDLK_F12, num, pc(134, true)},
        {"Shift+F1", SDLK_F1, KMOD_LSHIFT, pc(84, true)},
        {"Shift+F10", SDLK_F10, KMOD_RSHIFT, pc(93, true)},
        {"Shift+F12", SDLK_F12, KMOD_LSHIFT, pc(136, true)},
        {"Ctrl+F2", SDLK_F2, KMOD_LCTRL, pc(95, true)},
        {"Ctrl+F11", SDLK_F11, KMOD_LCTRL, pc(137, true)},
        {"Alt+F4", SDLK_F4, KMOD_LALT, pc(107, true)},
        {"Alt+F12", SDLK_F12, KMOD_LALT, pc(140, true)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, pc(1, false)},
        {"Ctrl+Z", SDLK_z, KMOD_RCTRL, pc(26, false)},
        {"Alt+A", SDLK_a, KMOD_LALT, pc(30, true)},
        {"Alt+Q", SDLK_q, KMOD_LALT, pc(16, true)},
        {"Alt+M", SDLK_m, KMOD_LALT, pc(50, true)},
        {"Alt+1", SDLK_1, KMOD_LALT, pc(120, true)},
        {"Alt+0", SDLK_0, KMOD_LALT, pc(129, true)},
        // A letter alone, or with AltGr (right Alt), is text.
        {"a", SDLK_a, 0, std::nullopt},
        {"AltGr+2", SDLK_2, KMOD_RALT, std::nullopt},
        {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, pc(10, false)},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, own(HostKey::Kind::full_screen)},
        {"Pause", SDLK_PAUSE, 0, own(HostKey::Kind::pause)},
        {"Print Screen", SDLK_PRINTSCREEN, 0, own(HostKey::Kind::screenshot)},
        {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, own(HostKey::Kind::screenshot)},
        {"Ctrl+F8", SDLK_F8, KMOD_RCTRL, own(HostKey::Kind::mute)},
        // With another shift key held they stay the PC's keys.
        {"Ctrl+Alt+F5", SDLK_F5, KMOD_LCTRL | KMOD_LALT, pc(108, true)},
        {"Ctrl+Shift+F8", SDLK_F8, KMOD_LCTRL | KMOD_LSHIFT, pc(101, true)},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports each failing row by its label.
    for (const auto& c : cases) EXPECT_EQ(translate_window_key(c.key, c.mod), c.expected) << c.what;
}

// The window asks this before it passes typed text on: such a key has already gone out as a code,
// and its text would make a second key.
TEST(WindowKeys, TextTypedWithLeftAltOrCtrlIsDropped) {
    EXPECT_TRUE(window_text_is_key(KMOD_LALT));
    EXPECT_TRUE(window_text_is_key(KMOD_LCTRL));
    EXPECT_FALSE(window_text_is_key(KMOD_RALT)); // AltGr types @, #, ...
    // Shift and NumLock only choose which character is typed, so capitals and keypad digits must
    // get through.
    EXPECT_FALSE(window_text_is_key(KMOD_LSHIFT | KMOD_NUM));
}

// The named codes are the BIOS's numbers.
TEST(ScanCodes, FunctionKeyRuns) {
    using scan::Shift;
    EXPECT_EQ(scan::function_key(1), 59);
    // F1 to F10 run without gaps for each shift key: Shift+F1 is 84, so Shift+F10 is 84 + 9 = 93.
    EXPECT_EQ(scan::function_key(10, Shift::shift), 93);
    EXPECT_EQ(scan::function_key(10, Shift::ctrl), 103);
    EXPECT_EQ(scan::function_key(10, Shift::alt), 113);
    // F11 and F12 lie outside those runs: counting on from Alt+F10 at 113 would give 115, not 140.
    EXPECT_EQ(scan::function_key(12, Shift::alt), 140);
    EXPECT_EQ(scan::letter_key('z'), 44);
    // Digits have no code here; translate_window_key works out Alt+digit from scan::alt_1 and
    // dereferences this result for a to z only.
    EXPECT_EQ(scan::letter_key('1'), std::nullopt);
}

} // namespace
} // namespace pc
