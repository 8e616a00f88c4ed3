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
#include "pc/dos.h"

#include <cstdio>
#include <string_view>

namespace diccionario {

constexpr const char* RUTA_DICCIONARIO = "k:\\files\\lexaro.bsd";
constexpr const char* RUTA_CUENTA = "k:\\files\\lexaro.cfg";
// The torn end of a dictionary file (a last record cut short), kept here,
// appended, never deleted: the next save writes whole records only.
constexpr const char* RUTA_APARTADO = "k:\\files\\lexaro.res";

// What a file is, judged by its first bytes (`inicio`: the first 25, or the
// whole file when it is shorter) and its whole length in bytes. A dictionary
// file begins with the header and then holds whole records, the last one
// perhaps torn short (`cortado`). Anything else is no dictionary, which
// lexaro never loads nor saves over.
enum class Diccionario { no_es, entero, cortado };
Diccionario comprobar_diccionario(std::string_view inicio, long long largo);

// The lock a lexaro holds on its dictionary folder for its whole session, so
// that a second one on the same files cannot save over the first one's words.
constexpr const char* RUTA_CERROJO = "k:\\files\\lexaro.lck";

// Takes the dictionary's lock, waiting a moment for a lexaro that is just
// ending, and keeps it until the program ends: `none` when taken. Otherwise
// why not (another lexaro holds it, or the lock file cannot be used: a
// folder or a link in its place, no right to write it), and this one must
// then touch nothing.
pc::LockFailure tomar_cerrojo();

// Reads the dictionary file into the store while it fills the loading bar
// (the frame is drawn by the loading window). Without a readable file the
// dictionary starts empty. False, nothing loaded and the file never to be
// saved over, when the file there is no dictionary. A torn last record is
// added to lexaro.res first, and the user told, once.
bool cargar_lexaro(letra1* dic);
// The same from a stream open at the start of a dictionary file (the caller
// closes it). A read that fails part-way keeps what was read, and the save at
// the end then refuses to write over the file, whose rest it never saw.
void cargar_lexaro(letra1* dic, std::FILE* f);
// Writes the store back in index order, then the entries kept aside, and the
// count file. The previous dictionary is replaced only once the new one is
// wholly on disk; on failure it stays as it was and the user is told.
void guardar_arbol(letra1* dic);

} // namespace diccionario
