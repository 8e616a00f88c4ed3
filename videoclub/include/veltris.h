// veltris, the video club manager: its global state and routines, gathered in
// a library so that the tests and benchmarks can call the screens directly.
//
// Start reading at menu.cpp (the main loop, frame and menu tree), then
// pantallas.cpp (the four client screens) and ficheros.cpp (codes and movements).
#pragma once

#include "clientes.h"

#include <cstdint>
#include <vector>

namespace veltris {

// ---- Navigation state (menu.cpp) ----
extern int16_t estoy_en;      // menu shown: 1 main, 11-14 its submenus
extern int16_t select_actual; // selected item, from 1
extern int16_t n_op_menu;     // items of the menu shown
extern int16_t refresco;      // 1: draw the whole frame at the next menu drawing
extern int16_t* p_estoy_en;
extern int16_t* p_select_actual;
extern int16_t* p_n_op_menu;
extern int16_t* p_refresco;
extern char titulo[80];

// The client being worked on by the screens (pantallas.cpp).
extern clientes socios;

// Starts graphics mode (driver detect, c:\tc\bgi) or ends with status 1.
void modo_grafico();
// The main loop; returns when Esc is pressed in the main menu.
void bucle_principal();
void menu(int16_t estoy_en, int16_t select_actual);
void localizacion(int16_t estoy_en, int16_t x, int16_t y);
void reloj(int16_t x, int16_t y);
void miga(int16_t* p_estoy_en, int16_t* p_select_actual);

// ---- Client screens (pantallas.cpp) ----
void altas_clientes();
void bajas_clientes();
void modificar_clientes();
void listar_clientes();
void limpiar3();
// Error window A: a red-titled window with a warning sign, a beep, a key.
void ventana_error(const char* mensaje);

// ---- Codes and movements (ficheros.cpp) ----
// Opens the master to read it, or null when there is none. While a merge
// is under way or did not finish (clientes.tmp and clientes.mov both there),
// that is the previous master, clientes.tmp.
std::FILE* abrir_maestro();
// Whether there is any client file: a master, a previous master or movements.
bool hay_clientes();
// The code an addition would take now: 1 with no client file at all, else
// the counter + 1, and always above every code in the files. A counter past
// ULTIMO_CODIGO is damage and counts as 0. False when the counter file
// cannot be opened. The caller holds the files lock.
bool nuevo_codigo(int& codigo);
// The client of this code as it stands: the master's record with the
// movements not merged yet applied in order. False when there is none
// (never found outside 1 to ULTIMO_CODIGO).
bool buscar_socio(long codigo, clientes& socio);

// How a step on the files ended.
enum class Grabado {
    hecho,
    ocupados,    // another program kept the files busy past the wait
    sin_codigo,  // every code has been given out
    no_socio,    // the client is not (or no longer) on file
    fallido,     // a file could not be written; nothing was stored
    sin_cerrojo, // the lock file cannot be used (fallo_cerrojo says why); nothing was stored
};
// Why the last step that ended sin_cerrojo could not take the files lock.
extern pc::LockFailure fallo_cerrojo;
// The error window's words for the files lock not taken, by cause.
extern const pc::LockTexts AVISOS_CERROJO;

// Each of these runs under the files lock.
// buscar_socio() for a screen.
Grabado consultar_socio(long codigo, clientes& socio);
// The code the add screen shows (the counter file is created on first use).
Grabado abrir_alta(int& codigo);
// A confirmed addition under the code due now (set in socio: it differs
// from the one shown when another veltris took that one meanwhile): its 'A'
// movement on disk first, then the counter replaced by its code. When the
// counter cannot be stored the movement is taken back, so the addition is
// either whole or absent.
Grabado grabar_alta(clientes& socio);
// The same for several clients at once, in one step: they take the codes
// due now, one after the other (set in each), their movements go on disk
// together, and the counter takes the last code. All or none are added;
// sin_codigo, none added, when the codes left are too few for them all.
Grabado grabar_altas(std::vector<clientes>& nuevos);
// A confirmed deletion of socio.codigo: the 'B' movement carries the client
// as it stands now, which socio then holds.
Grabado grabar_baja(clientes& socio);
// A confirmed change: the fields of socio marked in `campos` (bit 0 name,
// 1 surnames, 2 address, 3 telephone) over the client as it stands now; the
// 'M' movement carries the result, which socio then holds.
Grabado grabar_cambio(clientes& socio, unsigned campos);

// A typed code as atoi reads it (optional blanks and sign, leading digits;
// none gives 0), saturated instead of overflowing.
long leer_numero(const char* texto);
// Reads the master from its start into `socio` until the record with this
// code; false at the end of the file. Codes outside 1 to ULTIMO_CODIGO are
// never found.
bool buscar_cliente(std::FILE* maestro, long codigo, clientes& socio);

} // namespace veltris
