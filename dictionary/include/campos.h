// The text elements of the dictionary screens: the word field (letters only,
// anything else warned about), the definition field (up to three lines with a
// drawn cursor) and the routine that shows a definition in the same layout.
//
// The three-line layout: one character every 6 pixels, characters 0 to 37 on
// the first line, 38 to 75 on the second (12 pixels lower), the rest on the
// third.
#pragma once

#include <cstdint>

namespace diccionario {

constexpr int LETRAS_POR_LINEA = 38;

// Reads at most a - 1 letters A to Z or a to z into cad (cleared by the
// caller), echoed at (x, y) in colour c, font s, size t; col erases. Ends on
// Enter once a letter is typed. Other keys beep and show the warning line.
void intro_letras(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col);
// Reads at most a - 1 characters of any kind into cad in the three-line
// layout from (x, y), with a cursor after the last one. Ends on Enter once
// something is typed.
void introdef(int16_t x, int16_t y, char* cad, int16_t a, int16_t c, int16_t s, int16_t t, int16_t col);
// Shows a definition in the three-line layout at (200, 245), black.
void imprime_def(const char* def);

// Where character i of the three-line layout from (x, y) is drawn.
struct Lugar {
    int x, y;
};
Lugar lugar_caracter(int x, int y, int i);

} // namespace diccionario
