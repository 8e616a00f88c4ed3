// The widget kit shared by the graphical programs: the start of graphics mode,
// a framed window, a three-dimensional button (also the sunken input box of
// the forms), a one-line text field and twelve small icons.
//
// Three units: gui.cpp (modo_grafico, ventana, boton), libre.cpp (introcad)
// and iconos.cpp (icon1 to icon12). Every routine draws relative to the
// caller's viewport and sets none; the kit keeps no state of its own.
//
// State left behind, which callers rely on:
// - ventana leaves the current colour 15;
// - boton leaves the current colour at its text colour (15 when 0 is passed);
// - introcad leaves colour c and the text style (s, horizontal, t);
// - the icons leave their last drawing colour and, except icon11, a solid
//   line style of normal width.
// In ventana and boton a colour of 0 picks the routine's default, so callers
// that want black pass 16.
#pragma once

#include <cstdint>

// ---- GUI ----

// Starts graphics mode with automatic detection and the driver folder `ruta`.
// On failure prints the reason, waits for a key and ends with status 1.
void modo_grafico(const char* ruta);

// A raised window with a title bar (fondo_titulo, 1 when 0) over a body
// (fondo_ventana, 7 when 0); the title in white at (x1+10, y1+4).
void ventana(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* titulo, int16_t fondo_titulo,
             int16_t fondo_ventana);

// A button, raised when pulsado is 0 and sunken otherwise, filled with
// fondo_boton (7 when 0), its title at (x1+10, y1+4) in color_titulo (15 when 0).
void boton(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pulsado, const char* titulo,
           int16_t color_titulo, int16_t fondo_boton);

// ---- LIBRE ----

// Reads a text of at most a-1 characters into cad (a buffer of at least `a`
// bytes, cleared), echoing it at (x, y) in colour c, font s, size t, on a
// ground of colour col. Ends on Enter once something is typed; extended keys
// and control keys other than Enter and Backspace beep and are dropped.
void introcad(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col);

// ---- ICONOS ----

void icon1(int16_t x, int16_t y);            // red cross, 11x11
void icon2(int16_t x, int16_t y);            // blue arrow: the field being typed
void icon3(int16_t x, int16_t y);            // green circle, black outline
void icon4(int16_t x, int16_t y);            // white disc, radius 5, centred (x, y)
void icon5(int16_t x, int16_t y);            // black disc, radius 5
void icon6(int16_t x, int16_t y);            // white disc, radius 10
void icon7(int16_t x, int16_t y);            // black disc, radius 10
void icon8(int16_t x, int16_t y);            // light grey arrow: erases icon2
void icon9(int16_t x, int16_t y, int16_t c); // arrow in colour c
void icon10(int16_t x, int16_t y);           // warning sign, 21x21
void icon11(int16_t x, int16_t y);           // small blue box
void icon12(int16_t x, int16_t y);           // white question mark
