// GUI: the start of graphics mode, the framed window and the 3-D button.
// A raised shape is lit from the top left: white inner edge, black and dark
// grey edges bottom right. A sunken one mirrors that.
#include "widgets.h"

#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"

using namespace pc;

// Returns only once graphics mode is on, so callers draw straight afterwards without a check of
// their own.
void modo_grafico(const char* ruta) {
    int driver = DETECT, modo = 0;
    initgraph(&driver, &modo, ruta);
    // Reading graphresult also resets it to grOk, so the code is kept for both the test and the
    // message.
    int codigo = graphresult();
    if (codigo != grOk) {
        pc::printf("Error grafico: %s\n", grapherrormsg(codigo));
        pc::printf("Pulse una tecla para finalizar:");
        getch();
        pc::exit(1);
    }
}

void ventana(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* titulo, int16_t fondo_titulo,
             int16_t fondo_ventana) {
    setcolor(7);
    rectangle(x1, y1, x2, y2);
    // These lines go over the grey rectangle, so the corners (x1, y2) and (x2, y1) end up black.
    setcolor(16);
    line(x1, y2, x2, y2);
    line(x2, y2, x2, y1);
    setcolor(15);
    rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    setcolor(8);
    line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    setfillstyle(SOLID_FILL, fondo_ventana ? fondo_ventana : 7);
    bar(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    setfillstyle(SOLID_FILL, fondo_titulo ? fondo_titulo : 1);
    // With corners (20, 20) and (240, 100) the bar covers columns 23 to 236 and rows 23 to 40,
    // leaving one column of body on its left and two on its right.
    bar(x1 + 3, y1 + 3, x2 - 4, y1 + 20);
    setcolor(15);
    outtextxy(x1 + 10, y1 + 4, titulo);
}

// Sets neither line style nor font: normal-width lines must be current, since thick ones would
// spill over the neighbouring one-pixel edges.
void boton(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pulsado, const char* titulo,
           int16_t color_titulo, int16_t fondo_boton) {
    setcolor(7);
    rectangle(x1, y1, x2, y2);
    setcolor(16);
    if (pulsado == 0) {
        line(x1, y2, x2, y2);
        line(x2, y2, x2, y1);
    } else {
        line(x1, y1, x2, y1);
        line(x1, y2, x1, y1);
    }
    setcolor(15);
    rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    setcolor(8);
    if (pulsado == 0) {
        line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    } else {
        line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
        line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    }
    setfillstyle(SOLID_FILL, fondo_boton ? fondo_boton : 7);
    bar(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    setcolor(color_titulo ? color_titulo : 15);
    outtextxy(x1 + 10, y1 + 4, titulo);
}
