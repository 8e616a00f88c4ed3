// The screens of lexaro: the loading window, the main menu and the search
// menu, the search, add-word and change-definition screens and the about box,
// with the elements every screen shares (background, status line, warning
// line, input window). Start reading at principal, the whole program.
#pragma once

#include "almacen.h"

#include <cstdint>

namespace diccionario {

// The root of the store, built at start-up.
extern letra1* lexaro;

// The program: start-up, loading, the main menu until "Salir", save, end.
[[noreturn]] void principal();

// ---- Elements shared by the screens ----
void base();
// Redraws the status bar empty.
void barra_estado();
// The status bar with a text in black.
void estado(const char* texto);
// A beep, the warning sign and a text in red on the status bar.
void aviso(const char* texto);
// 1000 Hz for 50 ms.
void pitido();
// Waits for any one key; an extended key is taken whole.
void esperar_tecla();
// The input window: its title, "Palabra:" with the word field and `etiqueta`
// with the definition area, each field filled in its colour (30 while typed
// in, 28 while waiting or done).
void ventana_entrada(const char* titulo, const char* etiqueta, int16_t fondo_palabra,
                     int16_t fondo_definicion);
void campo_palabra(int16_t fondo);
void area_definicion(int16_t fondo);

// ---- Menus ----
void menu();
void menu_buscar();
void rectangulo(int16_t pos);

// ---- Screens ----
void acerca_de();
void nueva_palabra(letra1* dic);
void modif_palabra(letra1* dic);
void buscar_palabra(letra1* dic, int16_t op);

// The detection routine of the user driver "SVGA256": always mode 2.
int detectEGA();
// Ends the program when the graphics library reports an error.
void checkerrors();

} // namespace diccionario
