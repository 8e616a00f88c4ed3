// The search with a word list. See sensible.h.
#include "sensible.h"

#include "campos.h"
#include "pantallas.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "widgets.h"

#include <cctype>
#include <cstring>

namespace diccionario {

using namespace pc;

namespace {

// Enter and Esc come as a single getch value, while an arrow comes as 0 and then its scan code. 72
// and 80 are also 'H' and 'P', so they count as arrows only after a 0.
constexpr int TECLA_ENTER = 13, TECLA_ESC = 27, TECLA_ARRIBA = 72, TECLA_ABAJO = 80;
constexpr int COLOR_RESALTE = 1, COLOR_PALABRA_RESALTADA = 30;

// Rows are 12 pixels apart: row 0 starts at 245 and row 9 at 353. A highlight covers y to y + 11,
// so it stops just short of the next row.
int y_linea(int k) { return 245 + 12 * k; }

// The bar goes down before the text, which would otherwise be covered. A plain row paints no
// background, so taking a highlight away needs the area redrawn first.
void linea_lista(int k, const char* palabra, bool resaltada) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    int y = y_linea(k);
    if (resaltada) {
        setcolor(COLOR_RESALTE);
        rectangle(195, y, 400, y + 11);
        setfillstyle(SOLID_FILL, COLOR_RESALTE);
        bar(195, y, 400, y + 11);
        setcolor(COLOR_PALABRA_RESALTADA);
    } else {
        setcolor(0);
    }
    outtextxy(200, y, palabra);
}

// The word of the selected line in the word field.
void palabra_elegida(const char* palabra) {
    campo_palabra(28);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(200, 195, palabra);
}

// Empty rows are skipped, but the selection may stand on one: then no bar is drawn and the word
// field gets an empty text.
void mostrar_lista(const Lista lista, int cual) {
    area_definicion(30);
    for (int k = 0; k < LINEAS_LISTA; ++k) {
        if (lista[k][0] != '\0') linea_lista(k, lista[k], k == cual);
        if (k == cual) palabra_elegida(lista[k]);
    }
}

// The nth letter of the prefix: read, kept in lower case, and the list drawn
// again from the prefix so far (for the first two). False on Esc.
bool letra_prefijo(letra1* dic, int n, Lista lista, bool listar_despues) {
    char cad[2];
    intro_sen(static_cast<int16_t>(200 + 6 * n), 195, cad, 0, SMALL_FONT, 4);
    if (cad[0] == TECLA_ESC) return false;
    // The letter shows on screen as typed but is stored in lower case, because con_letra compares
    // exactly: "Ca" searches as "ca".
    fichero.palabra[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(cad[0])));
    fichero.palabra[n + 1] = '\0';
    if (listar_despues) {
        area_definicion(28);
        listar_sen(dic, LINEAS_LISTA, fichero.palabra, lista);
    }
    return true;
}

// Walks one level's linked siblings and gives null when none has the letter. The member pointer
// lets the same loop serve all three levels.
template <class Nodo> Nodo* con_letra(Nodo* n, char Nodo::*campo, char letra) {
    while (n && n->*campo != letra) n = n->sig;
    return n;
}

} // namespace

void listar(letra1* dic, int16_t max) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(0);
    int k = 0;
    recorrer(dic, [&](def* e) {
        if (k >= max) return false;
        outtextxy(200, y_linea(k++), e->palabra);
        return true;
    });
}

// The prefix is a starting point, not a filter: "cas" with no such words goes on with "cata" and
// later "dado". The list is zeroed before the early returns, so an unknown first letter leaves it
// empty. max must not exceed the rows of Lista.
void listar_sen(letra1* dic, int16_t max, const char* letra, Lista lista) {
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    std::memset(lista, 0, sizeof(Lista));

    // The first bucket of the prefix: a missing second or third letter stands
    // for the head of its level.
    letra1* p1 = con_letra(dic, &letra1::l1, letra[0]);
    if (!p1) return;
    letra2* p2 = p1->nivel2;
    if (letra[1] != '\0' && !(p2 = con_letra(p2, &letra2::l2, letra[1]))) return;
    letra3* p3 = p2->nivel3;
    // letra[1] is tested again so that a one-letter prefix is not read past its terminator.
    if (letra[1] != '\0' && letra[2] != '\0' && !(p3 = con_letra(p3, &letra3::l3, letra[2]))) return;

    int k = 0;
    recorrer_desde(p1, p2, p3, [&](def* e) {
        if (k >= max) return false;
        linea_lista(k, e->palabra, k == 0);
        copiar_campo(lista[k], e->palabra, TAM_PALABRA);
        ++k;
        return true;
    });
}

void intro_sen(int16_t x, int16_t y, char* cad, int16_t c, int16_t s, int16_t t) {
    for (;;) {
        int k = getch();
        if (k == TECLA_ESC || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) {
            cad[0] = static_cast<char>(k);
            cad[1] = '\0';
            if (k != TECLA_ESC) {
                setcolor(c);
                settextstyle(s, HORIZ_DIR, t);
                outtextxy(x, y, cad);
            }
            return;
        }
        // Left unread, the code would pass for a letter on the next turn: the left arrow's 75 is
        // 'K'.
        if (k == 0) getch(); // an extended key: its scan code is no letter
        cad[0] = '\0';
        aviso(
            "Solo se pueden introducir letras, no se puede introducir cualquier otro carácter (ni letras acentuadas)."_cp);
    }
}

void busca_sen(letra1* dic) {
    Lista lista{};
    limpiar(&fichero);

    estado("Introduce la palabra a buscar (longitud máxima 20 letras)."_cp);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana_entrada("Buscar una palabra (sensible al teclado)", "Lista:", 30, 28);
    icon2(85, 193);
    listar(dic, LINEAS_LISTA);

    if (!letra_prefijo(dic, 0, lista, true)) return;
    if (!letra_prefijo(dic, 1, lista, true)) return;
    // No listing here, since the window is drawn anew below and the full prefix listed then.
    if (!letra_prefijo(dic, 2, lista, false)) return;

    estado("Elige con los cursores la palabra para ver la definición."_cp);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana_entrada("Buscar una palabra (sensible al teclado)", "Lista:", 28, 30);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    listar_sen(dic, LINEAS_LISTA, fichero.palabra, lista);
    icon2(85, 243);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(200, 195, lista[0]);

    int16_t cual = 0;
    for (;;) {
        int k = getch();
        if (k == TECLA_ESC) return;
        if (k == TECLA_ENTER) break;
        if (k != 0) continue;
        k = getch();
        // The selection stops at rows 0 and 9 without wrapping, and a press beyond either end
        // skips the redraw.
        if (k == TECLA_ARRIBA && cual > 0)
            --cual;
        else if (k == TECLA_ABAJO && cual < LINEAS_LISTA - 1)
            ++cual;
        else
            continue;
        mostrar_lista(lista, cual);
    }

    // The whole chosen word replaces the typed prefix before the lookup; an empty row searches for
    // "" and leaves the definition empty.
    copiar_campo(fichero.palabra, lista[cual], TAM_PALABRA);
    buscar(dic, &fichero);
    area_definicion(28);
    icon8(85, 243);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    // Text drawing leaves the pixels around its strokes alone, so the old label is first drawn
    // over in colour 7 at the same place and size.
    setcolor(7);
    outtextxy(100, 240, "Lista:");
    setcolor(0);
    outtextxy(100, 240, "Definición:"_cp);
    imprime_def(fichero.definicion);
    estado("Pulse cualquier tecla para volver al menú de búsqueda."_cp);
    esperar_tecla();
}

} // namespace diccionario
