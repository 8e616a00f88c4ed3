// pindor: the demonstration of the kurmo pointer. Fills the text screen with
// characters, shows the pointer over them and answers a few keys: h hides it,
// r reveals it, Enter reports its cell on the first row, Esc ends.
#include "kurmo.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/vga.h"

using namespace pc;

namespace {

enum Key { key_esc = 27, key_hide = 104, key_reveal = 114, key_enter = 13 };

} // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    // The PC pindor runs on: a VGA in text mode 03h, the timer and a mouse driver.
    start_text_screen();
    install_timer();
    install_mouse();

    int16_t c, x, y;
    clrscr();
    kurmo_init(); // without a mouse the pointer just stays still
    kurmo_hide(); // out of the way of the text
    // Codes 32 to 171 over and over: 23 full rows and 48 characters of row 24,
    // and none of the pointer's codes 220 to 223.
    for (x = 0; x < 1888; ++x) pc::printf("%c", x % 140 + 32);
    pc::printf("\nh : hide , r : reveal , ESC : exit , ENTER : coords");
    kurmo_reveal();
    for (;;) {
        if (!kbhit()) continue;
        c = int16_t(getch());
        if (c == key_esc) break;
        if (c == key_hide) kurmo_hide();
        if (c == key_reveal) kurmo_reveal();
        if (c == key_enter) {
            kurmo_getxy(&x, &y);
            gotoxy(1, 1);
            pc::printf("cursor is at <%04d,%04d>", x, y);
        }
    }
    // The pointer is left where it stands, drawn with its borrowed glyphs.
    kurmo_close();
    pc::exit(0);
}
