// The search with a word list: the user types the first three letters one at
// a time; after the first and the second the list area shows the ten words
// that follow the prefix in alphabetical order, and after the third the user
// picks one of them with the arrow keys and Enter to see its definition.
// Start reading at busca_sen.
#pragma once

#include "almacen.h"

#include <cstdint>

namespace diccionario {

constexpr int LINEAS_LISTA = 10;
using Lista = char[LINEAS_LISTA][TAM_PALABRA];

// The screen; the search menu redraws itself afterwards.
void busca_sen(letra1* dic);
// Draws the first `max` words of the store in the list area, black.
void listar(letra1* dic, int16_t max);
// Empties `lista`, then draws and keeps the `max` words that follow the
// prefix `letra` (one to three lower-case letters) in index order, line 0
// highlighted.
void listar_sen(letra1* dic, int16_t max, const char* letra, Lista lista);
// Reads one letter A to Z or a to z, or Esc, into cad[0] (cad[1] zero) and
// draws it at (x, y); any other key is warned about and asked again.
void intro_sen(int16_t x, int16_t y, char* cad, int16_t c, int16_t s, int16_t t);

} // namespace diccionario
