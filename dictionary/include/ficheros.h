// The dictionary on disk: k:\files\lexaro.bsd holds every entry, and
// k:\files\lexaro.cfg the number of entries written by the last save, which
// paces the loading bar of the next start.
//
// lexaro.bsd: the 23 characters "Fichero del diccionario", the bytes 0A 00,
// then 120-byte records back to back: the word (20 bytes) and the definition
// (100 bytes), each zero-terminated and zero-filled. lexaro.cfg: a 16-bit
// signed count, low byte first.
#pragma once

#include "almacen.h"

#include <cstdio>

namespace diccionario {

constexpr const char* RUTA_DICCIONARIO = "k:\\files\\lexaro.bsd";
constexpr const char* RUTA_CUENTA = "k:\\files\\lexaro.cfg";
// The lock a lexaro holds on its dictionary folder for its whole session, so
// that a second one on the same files cannot save over the first one's words.
constexpr const char* RUTA_CERROJO = "k:\\files\\lexaro.lck";

// Takes the dictionary's lock, waiting a moment for a lexaro that is just
// ending, and keeps it until the program ends. False when another lexaro
// holds it: this one must then touch nothing. Where no lock file can be made
// at all (a read-only folder, where no lexaro can save) the session goes on
// without one.
bool tomar_cerrojo();

// Reads the dictionary file into the store while it fills the loading bar
// (the frame is drawn by the loading window). Without a readable file the
// dictionary starts empty.
void cargar_lexaro(letra1* dic);
// The same from a stream open at the start of a dictionary file (the caller
// closes it). A read that fails part-way keeps what was read, and the save at
// the end then refuses to write over the file, whose rest it never saw.
void cargar_lexaro(letra1* dic, std::FILE* f);
// Writes the store back in index order, then the entries kept aside, and the
// count file. The previous dictionary is replaced only once the new one is
// wholly on disk; on failure it stays as it was and the user is told.
void guardar_arbol(letra1* dic);
// The same without telling: false when the dictionary could not be written.
bool grabar_arbol(letra1* dic);

} // namespace diccionario
