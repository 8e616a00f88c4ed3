// veltris, the video club manager: its global state and routines, gathered in
// a library so that the tests and benchmarks can call the screens directly.
//
// Start reading at menu.cpp (the main loop, frame and menu tree), then
// pantallas.cpp (the four client screens) and ficheros.cpp (codes and movements).
#pragma once

#include "clientes.h"

#include <cstdint>

namespace veltris {

// ---- Navigation state (menu.cpp) ----
extern int16_t estoy_en;       // menu shown: 1 main, 11-14 its submenus
extern int16_t select_actual;  // selected item, from 1
extern int16_t n_op_menu;      // items of the menu shown
extern int16_t refresco;       // 1: draw the whole frame at the next menu drawing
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
// Opens the master to read it, or null when there is none. After a merge
// that did not finish, that is the previous master, clientes.tmp.
std::FILE* abrir_maestro();
// The code an addition would take now: 1 with neither master nor movements,
// else the counter + 1, and always above every code in those two files.
// False when the counter file cannot be opened.
bool nuevo_codigo(int& codigo);
// Appends one movement carrying socio and forces it onto the disk; a torn
// last record left by an unfinished append is cut off first, and a failed
// append leaves the file as it was.
bool grabar_movimiento(char tipo, const clientes& socio);
// A confirmed addition: its 'A' movement on disk first, then the counter
// replaced by its code. When the counter cannot be stored the movement is
// taken back, so the addition is either whole or absent.
bool grabar_alta(const clientes& socio);
// A typed code as atoi reads it (optional blanks and sign, leading digits;
// none gives 0), saturated instead of overflowing.
long leer_numero(const char* texto);
// Reads the master from its start into `socio` until the record with this
// code; false at the end of the file. Codes outside 1-31999 are never found.
bool buscar_cliente(std::FILE* maestro, long codigo, clientes& socio);

} // namespace veltris
