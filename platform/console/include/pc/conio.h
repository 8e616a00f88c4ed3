// Console text and keys of the emulated PC, wherever the program's text goes:
// - no screen: the terminal (CP437 shown as UTF-8; keys raw from standard
//   input, one byte a key when it is not a terminal; at end of input a key
//   wait returns as if Enter were pressed);
// - a graphics mode: drawn on the picture at the text cursor in the 8x8 font,
//   as a PC's BIOS would; keys from the key script or the window;
// - a text mode (VGA): into the text screen registered below, and copied to
//   the real standard output.
#pragma once

#include <cstdarg>
#include <string_view>

namespace pc {

// A text screen in memory that console output goes to while its mode is on
// (the VGA's 80x25 text mode registers one).
class TextScreen {
public:
    virtual ~TextScreen() = default;
    virtual void write(std::string_view cp437) = 0;    // line ends, scrolling, cursor
    virtual void clear() = 0;                          // clrscr: blank, cursor home
    virtual void move_cursor(int column, int row) = 0; // zero-based
};
// The text screen in force, or nullptr (set by the device when its mode is on).
void set_text_screen(TextScreen* screen);

int getch();  // one key, no echo; an extended key gives 0 then its scan code
int getche(); // one key, echoed (on the terminal and text screens; nothing in graphics)
int kbhit();  // non-zero when a key is waiting
void clrscr();
void gotoxy(int column, int row); // one-based, as the run-time library counts
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* format, va_list args);
int puts(const char* text);
int putch(int c);

} // namespace pc
