// LIBRE: the one-line text field. Keys come one at a time from getche (which
// echoes nothing in graphics mode: the field draws its own text); the text is
// drawn whole after every change, and erased by drawing it in the ground
// colour before a character is taken off. Only Enter and Backspace among the
// control keys do anything; the others beep.
#include "widgets.h"

#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"

using namespace pc;

namespace {

constexpr int ENTER = 13, RETROCESO = 8;

void pitido() {
    sound(1000);
    delay(50);
    nosound();
}

void dibujar(int16_t x, int16_t y, const char* cad, int16_t color, int16_t s, int16_t t) {
    setcolor(color);
    settextstyle(s, HORIZ_DIR, t);
    outtextxy(x, y, cad);
}

} // namespace

void introcad(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col) {
    int n = 0;
    cad[0] = '\0';
    for (;;) {
        int tecla = getche();
        if (tecla == 0) {
            // An extended key (arrows, function keys) means nothing in a
            // text field: its scan code is dropped with a beep.
            getche();
            pitido();
        } else if (tecla == ENTER) {
            if (n > 0) break;
        } else if (tecla == RETROCESO) {
            if (n == 0) {
                pitido();
            } else {
                dibujar(x, y, cad, col, s, t);
                cad[--n] = '\0';
                dibujar(x, y, cad, c, s, t);
            }
        } else if (tecla >= ' ' && n < a - 1) {
            cad[n++] = static_cast<char>(tecla);
            cad[n] = '\0';
            dibujar(x, y, cad, c, s, t);
        } else {
            // A full field takes no more; Esc, Tab and the other control keys
            // are not text: stored, they would sit unseen in the field and in
            // the files.
            pitido();
        }
    }
    // The last drawing was in colour c with the field's style: both stay.
}
