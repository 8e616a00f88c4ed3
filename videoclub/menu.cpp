// veltris: the main loop, the frame and the menu tree.
//
// The frame (title bar, banner, location line) is drawn whole only when
// `refresco` asks for it; the menu buttons and the mark are drawn at every
// move. The menu tree is the table `menus` below: each item says what Enter
// does on it.
#include "veltris.h"

#include "widgets.h"

#include "pc/command.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/files.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#include <array>
#include <cstring>

using namespace pc;

namespace veltris {

int16_t estoy_en = 1;
int16_t select_actual = 1;
int16_t n_op_menu = 5;
int16_t refresco = 1;
int16_t* p_estoy_en = &estoy_en;
int16_t* p_select_actual = &select_actual;
int16_t* p_n_op_menu = &n_op_menu;
int16_t* p_refresco = &refresco;
char titulo[80];

namespace {

// The converted title lives outside the lambda: clang 14 (the browser
// build's compiler) crashes on a converted literal inside it.
constexpr const char* titulo_inicial =
    "Programa Gestión del VideoClub Kiro.                          DALVENT, Software"_cp;
[[maybe_unused]] const bool titulo_escrito = [] {
    std::strcpy(titulo, titulo_inicial);
    return true;
}();

constexpr int TECLA_EXTENDIDA = 0, ARRIBA = 72, ABAJO = 80, ENTER = 13, ESC = 27;

enum class Accion { ninguna, submenu, salir, volver, altas, bajas, modificar, listar, actualizar };

struct Opcion {
    const char* texto;
    Accion accion;
    int16_t opciones_submenu = 0; // for Accion::submenu: its number of items
};

struct Menu {
    int16_t codigo;
    const char* lugar;
    std::array<Opcion, 6> opciones;
    int16_t n;
};

const Menu menus[] = {
    {1,
     "Menú General"_cp,
     {{{"1.- Gestión de Clientes"_cp, Accion::submenu, 6},
       {"2.- Gestión de Películas"_cp, Accion::submenu, 5},
       {"3.- Alquileres"_cp, Accion::submenu, 4},
       {"4.- Devoluciones"_cp, Accion::submenu, 3},
       {"5.- Salir"_cp, Accion::salir}}},
     5},
    {11,
     "Menú General / Gestión de Clientes"_cp,
     {{{"1.- Altas de Clientes"_cp, Accion::altas},
       {"2.- Bajas de Clientes"_cp, Accion::bajas},
       {"3.- Modificaciones"_cp, Accion::modificar},
       {"4.- Listado de clientes"_cp, Accion::listar},
       {"5.- Actualizar"_cp, Accion::actualizar},
       {"6.- Volver"_cp, Accion::volver}}},
     6},
    {12,
     "Menú General / Gestión de Pedidos"_cp,
     {{{"1.- Altas de Películas"_cp, Accion::ninguna},
       {"2.- Bajas de Películas"_cp, Accion::ninguna},
       {"3.- Modificaciones"_cp, Accion::ninguna},
       {"4.- Listado de datos"_cp, Accion::ninguna},
       {"5.- Volver"_cp, Accion::volver}}},
     5},
    {13,
     "Menú General / Alquileres"_cp,
     {{{"1.- Altas de Alquiler"_cp, Accion::ninguna},
       {"2.- Modificar"_cp, Accion::ninguna},
       {"3.- Listar Alquileres"_cp, Accion::ninguna},
       {"4.- Volver"_cp, Accion::volver}}},
     4},
    {14,
     "Menú General / Devoluciones"_cp,
     {{{"1.- Devoluciones"_cp, Accion::ninguna},
       {"2.- Modificaciones"_cp, Accion::ninguna},
       {"3.- Volver"_cp, Accion::volver}}},
     3},
};

const Menu* buscar_menu(int16_t codigo) {
    for (const Menu& m : menus)
        if (m.codigo == codigo) return &m;
    return nullptr;
}

void surco(int y) {
    setcolor(8);
    line(5, y, getmaxx() - 5, y);
    setcolor(15);
    line(5, y + 1, getmaxx() - 5, y + 1);
}

void marco(int16_t estoy) {
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    const auto ancho = static_cast<int16_t>(getmaxx()), alto = static_cast<int16_t>(getmaxy());
    ventana(1, 1, ancho, alto, titulo, 1, 9);
    boton(5, 30, static_cast<int16_t>(ancho - 5), 80, 0, "", 9, 3);
    surco(90);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 6);
    setcolor(1);
    outtextxy(110, 23, "Video Club KIRO");
    surco(134);
    localizacion(estoy, 125, 105);
    refresco = 0;
}

void volver_al_principal() {
    *p_estoy_en = 1;
    *p_select_actual = 1;
    *p_n_op_menu = 5;
}

// Sorts the movements, then merges them into the master. An unsorted
// movement file would drop clients in the merge, so the merge only runs
// after the sort succeeded. Both run under this program's files lock, lent
// to them: no other veltris can append a movement between the sort and the
// merge (the merge would find the file out of order, or lose the movement).
void actualizar() {
    pc::FileLock cerrojo = cerrojo_clientes();
    if (!cerrojo.held()) {
        ventana_error(AVISOS_CERROJO.text(cerrojo.failure()));
        return;
    }
    int estado;
    {
        pc::LockLoan prestamo(cerrojo);
        estado = pc::system("ordena");
        if (estado == -1) pc::exit(1);
        if (estado == 0) pc::system("zunda");
    }
    cerrojo.release(); // the files are free again while the message waits
    if (estado != 0) ventana_error("Error al ordenar !!"_cp);
}

} // namespace

void modo_grafico() {
    int driver = DETECT, modo = 0;
    initgraph(&driver, &modo, "c:\\tc\\bgi");
    int codigo = graphresult();
    if (codigo != grOk) {
        pc::printf("Error al iniciar el modo gráfico: %s\n"_cp, grapherrormsg(codigo));
        pc::printf("Pulse cualquier tecla para finalizar...");
        getch();
        pc::exit(1);
    }
}

void localizacion(int16_t estoy, int16_t x, int16_t y) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    boton(5, 100, static_cast<int16_t>(getmaxx() - 225), 124, 1, "Localización:"_cp, 8, 7);
    setcolor(1);
    if (const Menu* m = buscar_menu(estoy)) outtextxy(x, y, m->lugar);
}

void reloj(int16_t x, int16_t y) {
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    std::time_t ahora = pc::time(nullptr);
    const char* fecha = pc::ctime(&ahora);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    boton(x, y, static_cast<int16_t>(x + 210), static_cast<int16_t>(y + 25), 0, fecha, 1, 7);
}

void menu(int16_t estoy, int16_t select) {
    if (refresco == 1) marco(estoy);
    setviewport(185, 180, 600, 300, 0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    const Menu* m = buscar_menu(estoy);
    if (!m) return;
    for (int k = 1; k <= m->n; ++k) {
        auto y = static_cast<int16_t>(5 + 40 * (k - 1));
        boton(0, y, 250, static_cast<int16_t>(y + 25), 0, m->opciones[k - 1].texto, 16, 7);
    }
    // The mark, in the colour the buttons left (their black labels).
    const int y = 5 + 40 * (select - 1);
    setlinestyle(DOTTED_LINE, 0, 2);
    rectangle(5, y + 4, 245, y + 21);
    setlinestyle(SOLID_LINE, 0, 2);
    rectangle(0, y, 250, y + 25);
    setlinestyle(SOLID_LINE, 0, 0);
}

void miga(int16_t* estoy, int16_t* select) {
    *p_refresco = 1;
    const Menu* m = buscar_menu(*estoy);
    if (!m || *select < 1 || *select > m->n) return;
    const Opcion& o = m->opciones[*select - 1];
    switch (o.accion) {
    case Accion::ninguna:
        break;
    case Accion::submenu:
        *estoy = static_cast<int16_t>(*estoy * 10 + *select);
        *p_n_op_menu = o.opciones_submenu;
        *select = 1;
        break;
    case Accion::salir:
        pc::exit(1);
    case Accion::volver:
        volver_al_principal();
        break;
    case Accion::altas:
        altas_clientes();
        break;
    case Accion::bajas:
        bajas_clientes();
        break;
    case Accion::modificar:
        modificar_clientes();
        break;
    case Accion::listar:
        listar_clientes();
        break;
    case Accion::actualizar:
        actualizar();
        break;
    }
}

void bucle_principal() {
    // Closing the window ends the program as Esc in the main menu does:
    // every confirmed change is already on disk.
    on_close([] {
        closegraph();
        pc::exit(0);
    });
    modo_grafico();
    menu(estoy_en, select_actual);
    for (;;) {
        reloj(423, 100);
        int tecla = getch();
        if (tecla == TECLA_EXTENDIDA) {
            int codigo = getch();
            if (codigo == ARRIBA && select_actual > 1) {
                --select_actual;
                menu(estoy_en, select_actual);
            } else if (codigo == ABAJO && select_actual < n_op_menu) {
                ++select_actual;
                menu(estoy_en, select_actual);
            }
        } else if (tecla == ENTER) {
            miga(p_estoy_en, p_select_actual);
            menu(estoy_en, select_actual);
        } else if (tecla == ESC) {
            if (estoy_en == 1) break;
            estoy_en = static_cast<int16_t>(estoy_en / 10);
            n_op_menu = 5;
            select_actual = 1;
            refresco = 1;
            menu(estoy_en, select_actual);
        }
    }
    closegraph();
}

} // namespace veltris
