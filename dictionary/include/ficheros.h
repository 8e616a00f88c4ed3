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
#include "formato.h"
#include "pc/files.h"

#include <cstdio>
#include <functional>

namespace diccionario {

constexpr const char* RUTA_DICCIONARIO = "k:\\files\\lexaro.bsd";
constexpr const char* RUTA_CUENTA = "k:\\files\\lexaro.cfg";
// The torn end of a dictionary file (a last record cut short), kept here,
// appended, never deleted: the next save writes whole records only.
constexpr const char* RUTA_APARTADO = "k:\\files\\lexaro.res";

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
// The same without telling: false when the dictionary could not be written.
bool grabar_arbol(letra1* dic);

// The two halves of the load and the save without the screen (no loading
// bar, no message), for programs that work on the files from the console.
// leer_diccionario reads the records of a dictionary file open at its start
// into the store, calling tras_cada (when given) after each one; false when
// a read failed part-way. grabar_diccionario writes the store as
// guardar_arbol does, the dictionary replaced only once the new one is
// wholly on disk, then the count file; false, the dictionary as it was, when
// it could not be written.
bool leer_diccionario(letra1* dic, std::FILE* f, const std::function<void()>& tras_cada = {});
bool grabar_diccionario(letra1* dic);
// The bytes of the dictionary file grabar_diccionario writes, to a stream;
// `escritos` gets the records written (the count file's number).
bool escribir_diccionario(letra1* dic, std::FILE* f, long& escritos);

} // namespace diccionario
