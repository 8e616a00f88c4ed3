// muestra: one screen that shows everything the widget kit draws — a window,
// raised and sunken buttons, all twelve icons and every font at sizes 4, 5
// and 6 with the Spanish letters — and waits for Esc.
#include "widgets.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"

using namespace pc;

namespace {

struct Muestra {
    int16_t x, y;
};

// Where each icon stands: on the light grey body of the window, as in the
// programs' forms, so icon8 can show it erases icon2.
constexpr Muestra iconos[12] = {{20, 96},   {65, 96},  {115, 101}, {165, 101}, {210, 101}, {260, 101},
                                {310, 101}, {345, 96}, {390, 96},  {435, 91},  {480, 98},  {520, 86}};

void dibujar_iconos() {
    icon1(iconos[0].x, iconos[0].y);
    icon2(iconos[1].x, iconos[1].y);
    icon3(iconos[2].x, iconos[2].y);
    icon4(iconos[3].x, iconos[3].y);
    icon5(iconos[4].x, iconos[4].y);
    icon6(iconos[5].x, iconos[5].y);
    icon7(iconos[6].x, iconos[6].y);
    icon2(iconos[7].x, iconos[7].y);
    icon8(iconos[7].x, iconos[7].y); // drawn over an icon2: the ground comes back
    icon9(iconos[8].x, iconos[8].y, 4);
    icon10(iconos[9].x, iconos[9].y);
    icon11(iconos[10].x, iconos[10].y);
    setfillstyle(SOLID_FILL, 1);
    bar(510, 80, 545, 120); // icon12 is white: show it on blue
    icon12(iconos[11].x, iconos[11].y);
}

// Font 0 across the top, then one column for each stroked font.
void dibujar_fuentes() {
    const char* letras = "áéíóúñÑü¿¡"_cp;
    int y = 135;
    setcolor(1);
    for (int t = 4; t <= 6; ++t) {
        settextstyle(DEFAULT_FONT, HORIZ_DIR, t);
        outtextxy(20, y, letras);
        y += textheight(letras) + 4;
    }
    const int trazos[] = {SMALL_FONT, SCRIPT_FONT, TRIPLEX_SCR_FONT};
    setcolor(16);
    for (int f = 0; f < 3; ++f) {
        int yf = y + 10;
        for (int t = 4; t <= 6; ++t) {
            settextstyle(trazos[f], HORIZ_DIR, t);
            outtextxy(20 + f * 205, yf, letras);
            yf += textheight(letras) + 8;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    modo_grafico("c:\\tc\\bgi");
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana(0, 0, static_cast<int16_t>(getmaxx()), static_cast<int16_t>(getmaxy()),
            "Muestra del juego de controles  (Esc para salir)"_cp, 1, 7);
    boton(20, 40, 200, 70, 0, "Botón en relieve"_cp, 16, 0);
    boton(220, 40, 400, 70, 1, "", 0, 15);
    boton(420, 40, 620, 70, 1, "Hundido"_cp, 4, 0);
    dibujar_iconos();
    dibujar_fuentes();
    while (getch() != 27) {
    }
    closegraph();
    pc::exit(0);
}
