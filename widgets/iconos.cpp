// ICONOS: twelve small icons drawn with lines, circles and flood fills.
// The arrow (icon2, icon8, icon9) is a thick shaft and a triangular head
// filled from inside up to its own outline, so drawing it again in the ground
// colour (icon8 on light grey) erases it pixel for pixel.
#include "widgets.h"

#include "pc/graphics.h"

using namespace pc;

namespace {

void flecha(int16_t x, int16_t y, int16_t c) {
    setcolor(c);
    setlinestyle(SOLID_LINE, 1, THICK_WIDTH);
    line(x, y + 5, x + 5, y + 5);
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
    line(x + 5, y, x + 10, y + 5);
    line(x + 10, y + 5, x + 5, y + 10);
    line(x + 5, y + 10, x + 5, y);
    setfillstyle(SOLID_FILL, c);
    floodfill(x + 6, y + 6, c);
}

// A circle filled from its centre up to its outline colour.
void disco(int x, int y, int radio, int borde, int relleno) {
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
    setcolor(borde);
    circle(x, y, radio);
    setfillstyle(SOLID_FILL, relleno);
    floodfill(x, y, borde);
}

} // namespace

void icon1(int16_t x, int16_t y) {
    setcolor(4);
    setlinestyle(SOLID_LINE, 1, THICK_WIDTH);
    line(x, y, x + 10, y + 10);
    line(x + 10, y, x, y + 10);
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
}

void icon2(int16_t x, int16_t y) { flecha(x, y, 1); }
void icon3(int16_t x, int16_t y) { disco(x + 5, y + 5, 5, 0, 2); }
void icon4(int16_t x, int16_t y) { disco(x, y, 5, 15, 15); }
void icon5(int16_t x, int16_t y) { disco(x, y, 5, 0, 0); }
void icon6(int16_t x, int16_t y) { disco(x, y, 10, 15, 15); }
void icon7(int16_t x, int16_t y) { disco(x, y, 10, 0, 0); }
void icon8(int16_t x, int16_t y) { flecha(x, y, 7); }
void icon9(int16_t x, int16_t y, int16_t c) { flecha(x, y, c); }

void icon10(int16_t x, int16_t y) {
    setcolor(0);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(x, y + 20, x + 20, y + 20);
    line(x + 20, y + 20, x + 10, y);
    line(x + 10, y, x, y + 20);
    setfillstyle(SOLID_FILL, 14);
    floodfill(x + 10, y + 19, 0);
    setlinestyle(SOLID_LINE, 0, 2);
    line(x + 10, y + 5, x + 10, y + 13);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    circle(x + 10, y + 17, 1);
    setfillstyle(SOLID_FILL, 0);
    floodfill(x + 10, y + 17, 0);
}

void icon11(int16_t x, int16_t y) {
    setcolor(1);
    rectangle(x, y, x + 8, y + 6);
    setfillstyle(SOLID_FILL, 1);
    floodfill(x + 1, y + 1, 1);
}

void icon12(int16_t x, int16_t y) {
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    arc(x + 15, y + 9, 300, 180, 5);
    arc(x + 19, y + 20, 120, 180, 5);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    circle(x + 14, y + 25, 2);
    setfillstyle(SOLID_FILL, 15);
    floodfill(x + 14, y + 25, 15);
}
