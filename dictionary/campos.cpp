// The word field, the definition field and imprime_def. See campos.h.
#include "campos.h"

#include "pantallas.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/graphics.h"

#include <algorithm>

namespace diccionario {

using namespace pc;

namespace {

constexpr int TECLA_ENTER = 13, TECLA_BORRAR = 8;
constexpr int COLOR_CURSOR = 0, COLOR_CURSOR_BORRADO = 30; // black on the fill of the field being typed

bool es_letra(int k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }

// One key for a field; an extended key (0 and its scan code) comes back as -1
// so that its scan code is never taken for a character.
int tecla_campo() {
    int k = getche();
    if (k != 0) return k;
    getche();
    return -1;
}

void texto(int16_t x, int16_t y, const char* cad, int color, int16_t s, int16_t t) {
    setcolor(color);
    settextstyle(s, HORIZ_DIR, t);
    outtextxy(x, y, cad);
}

void tres_lineas(int x, int y, const char* cad, int color, int s, int t) {
    setcolor(color);
    settextstyle(s, HORIZ_DIR, t);
    for (int i = 0; cad[i] != '\0'; ++i) {
        char c[2] = {cad[i], '\0'};
        Lugar l = lugar_caracter(x, y, i);
        outtextxy(l.x, l.y, c);
    }
}

// The cursor of the definition field: a short line under the place of the
// next character, on the line of the last one typed.
void cursor(int x, int y, int tecleados, int color) {
    Lugar l{x, y};
    if (tecleados > 0) {
        l = lugar_caracter(x, y, tecleados - 1);
        l.x += 6;
    }
    setcolor(color);
    line(l.x, l.y + 10, l.x + 4, l.y + 10);
}

} // namespace

Lugar lugar_caracter(int x, int y, int i) {
    int linea = std::min(i / LETRAS_POR_LINEA, 2);
    return {x + 6 * (i - LETRAS_POR_LINEA * linea), y + 12 * linea};
}

void intro_letras(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col) {
    int i = 0;
    for (;;) {
        int k = tecla_campo();
        if (i < a - 1) {
            if (k == TECLA_BORRAR) {
                if (i > 0) {
                    texto(x, y, cad, col, s, t);
                    cad[--i] = '\0';
                } else {
                    pitido();
                }
            } else if (k == TECLA_ENTER) {
                if (i > 0) break;
            } else if (es_letra(k)) {
                cad[i++] = static_cast<char>(k);
            } else {
                aviso(
                    "Solo se pueden introducir letras, no se puede introducir cualquier otro carácter (ni letras acentuadas)."_cp);
            }
            texto(x, y, cad, c, s, t);
        } else if (k == TECLA_ENTER) {
            break;
        } else if (k == TECLA_BORRAR) {
            texto(x, y, cad, col, s, t);
            cad[--i] = '\0';
            texto(x, y, cad, c, s, t);
        } else {
            pitido();
        }
    }
    cad[i] = '\0';
}

void introdef(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col) {
    int i = 0;
    cursor(x, y, i, COLOR_CURSOR);
    for (;;) {
        int k = tecla_campo();
        bool lleno = i >= a - 1;
        if (k == TECLA_ENTER) {
            if (i > 0) break;
            continue;
        }
        if (k == TECLA_BORRAR ? i == 0 : lleno || k < 0) {
            pitido(); // nothing to erase, no room left, or an extended key
            continue;
        }
        cursor(x, y, i, COLOR_CURSOR_BORRADO);
        if (k == TECLA_BORRAR) {
            tres_lineas(x, y, cad, col, s, t);
            cad[--i] = '\0';
        } else {
            cad[i++] = static_cast<char>(k);
        }
        tres_lineas(x, y, cad, c, s, t);
        cursor(x, y, i, COLOR_CURSOR);
    }
    cad[i] = '\0';
}

void imprime_def(const char* def) { tres_lineas(200, 245, def, 0, SMALL_FONT, 4); }

} // namespace diccionario
