// The screens and menus of lexaro. See pantallas.h; the program starts at
// principal, and the two menus are the tables MENU and MENU_BUSCAR.
#include "pantallas.h"

#include "campos.h"
#include "ficheros.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "sensible.h"
#include "widgets.h"

#include <cctype>
#include <cstring>
#include <new>

namespace diccionario {

using namespace pc;

letra1* lexaro = nullptr;

namespace {

constexpr int TECLA_ENTER = 13, TECLA_ESC = 27, TECLA_ARRIBA = 72, TECLA_ABAJO = 80;
constexpr int16_t NEGRO = 16; // black where 0 would pick a routine's default

[[noreturn]] void salir();
void menu_de_busqueda(letra1* dic);

// The status bar's text, at its place in the small font.
void texto_estado(const char* t, int color = 0) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(color);
    outtextxy(30, 460, t);
}

// What a menu does once the item run by Enter is done.
enum class Despues {
    redibujar,         // the menu again, with its first status text
    con_texto_general, // the menu again, with the main menu's first text
    volver,            // back to the menu it was opened from
};

// One menu item: its button, its status line, what Enter runs on it (nothing
// for "Volver") and what the menu does afterwards.
struct Opcion {
    const char* boton;
    const char* estado;
    void (*accion)(letra1* dic);
    Despues despues = Despues::redibujar;
};

constexpr Opcion MENU[] = {
    {"   Buscar una palabra", "Búsqueda de una palabra mediante varios métodos."_cp, menu_de_busqueda},
    {"   Añadir una palabra"_cp, "Introducción de palabras nuevas para la base de datos del diccionario."_cp,
     nueva_palabra},
    {" Modificar una palabra",
     "Modificación de la definición de una palabra de la base de datos del diccionario."_cp, modif_palabra},
    {"      Acerca de...", "Información de los creadores del programa."_cp, [](letra1*) { acerca_de(); }},
    {"         Salir", "Salir del programa.", [](letra1*) { salir(); }},
};
constexpr Opcion MENU_BUSCAR[] = {
    {"     Buscar palabra",
     "Búsqueda de una palabra mediante la introducción de la misma y se muestra la definición."_cp,
     [](letra1* dic) {
         buscar_palabra(dic, 0);
         esperar_tecla();
     }},
    {"Buscar palabra con lista",
     "Introducción de las tres primeras letras y elegir de la lista la palabra que se quiera."_cp, busca_sen},
    {"      Acerca de...",
     "Información de los creadores del programa. Por si en el menú general no lo habéis visto."_cp,
     [](letra1*) { acerca_de(); }, Despues::con_texto_general},
    {"         Volver", "Vuelve al menú general del programa."_cp, nullptr, Despues::volver},
};

constexpr const char* TEXTO_GENERAL = "Elige una opción del menú."_cp;
constexpr int TINTA_DEL_MARCADOR = -1; // no colour of its own: the marker's black

// A whole menu: its items, how its buttons are drawn, the status text it
// opens with and that text's colour. The search menu writes its own text in
// colour 0; the main menu's text, also where the search menu shows it, stays
// in the marker's ink.
struct Menu {
    const Opcion* opciones;
    int16_t n;
    void (*dibujar)();
    const char* texto;
    int color;
};
constexpr Menu GENERAL = {MENU, 5, menu, TEXTO_GENERAL, TINTA_DEL_MARCADOR};
constexpr Menu BUSQUEDA = {MENU_BUSCAR, 4, menu_buscar, "Elige una opción del menú de búsqueda."_cp, 0};

constexpr int16_t ARRIBA_BOTON[] = {150, 195, 240, 285, 330}; // top of the buttons of items 1 to 5

// The four credit lines of the about box: who and where to write.
struct Credito {
    const char* quien;
    const char* correo;
};
constexpr Credito CREDITOS[] = {
    {"Equipo Dalvent: programación"_cp, "programacion@example.org"},
    {"Equipo Dalvent: pruebas", "pruebas@example.org"},
    {"Equipo Dalvent: diseño"_cp, "diseno@example.org"},
    {"Equipo Dalvent: gráficos"_cp, "graficos@example.org"},
};
constexpr int16_t ARRIBA_CREDITO[] = {170, 210, 280, 320};

int16_t maxx() { return static_cast<int16_t>(getmaxx()); }
int16_t maxy() { return static_cast<int16_t>(getmaxy()); }

void minusculas(char* palabra) {
    for (; *palabra; ++palabra)
        *palabra = static_cast<char>(std::tolower(static_cast<unsigned char>(*palabra)));
}

// One key of a menu: Up and Down move `actual` round the menu and redraw
// it; every extended key shows the status line of the current item. True
// when Enter runs the current item.
bool tecla_menu(int16_t& actual, const Menu& m) {
    int k = getch();
    if (k == TECLA_ENTER) return true;
    if (k != 0) return false;
    k = getch();
    if (k == TECLA_ARRIBA || k == TECLA_ABAJO) {
        if (k == TECLA_ARRIBA)
            actual = static_cast<int16_t>(actual == 1 ? m.n : actual - 1);
        else
            actual = static_cast<int16_t>(actual == m.n ? 1 : actual + 1);
        m.dibujar();
        rectangulo(actual);
    }
    estado(m.opciones[actual - 1].estado);
    return false;
}

// A whole menu screen: the buttons, the marker on `actual` and a first
// status text.
void ver_menu(const Menu& m, int16_t actual, const char* texto, int color) {
    base();
    m.dibujar();
    rectangulo(actual);
    if (color != TINTA_DEL_MARCADOR) setcolor(color);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(30, 460, texto);
}
void ver_menu(const Menu& m, int16_t actual) { ver_menu(m, actual, m.texto, m.color); }

// Runs a menu until an item goes back; `actual` is the selected item.
void correr_menu(const Menu& m, int16_t& actual, letra1* dic) {
    ver_menu(m, actual);
    for (;;) {
        if (!tecla_menu(actual, m)) continue;
        const Opcion& o = m.opciones[actual - 1];
        if (o.accion) o.accion(dic);
        switch (o.despues) {
        case Despues::redibujar:
            ver_menu(m, actual);
            break;
        case Despues::con_texto_general:
            ver_menu(m, actual, TEXTO_GENERAL, TINTA_DEL_MARCADOR);
            break;
        case Despues::volver:
            return;
        }
    }
}

void botones(const Opcion* opciones, int n) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    for (int i = 0; i < n; ++i)
        boton(180, ARRIBA_BOTON[i], 430, static_cast<int16_t>(ARRIBA_BOTON[i] + 25), 0, opciones[i].boton,
              NEGRO, 0);
}

// The search menu opens on its first item each time.
void menu_de_busqueda(letra1* dic) {
    int16_t donde = 1;
    correr_menu(BUSQUEDA, donde, dic);
}

void pantalla_carga() {
    base();
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana(125, 200, 475, 300, "Cargando...", 0, 0);
    boton(133, 265, 467, 275, 1, "", 0, 0);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    outtextxy(136, 235, "Cargando el diccionario, espere porfavor...");
    texto_estado("Cargando...");
}

// Saves and ends: "Salir" in the main menu, and closing the window once the
// dictionary is loaded. A second request while saving only ends.
[[noreturn]] void salir() {
    static bool guardando = false;
    if (!guardando) {
        guardando = true;
        guardar_arbol(lexaro);
    }
    closegraph();
    pc::exit(0);
}

} // namespace

// ---- Elements shared by the screens ----

void base() {
    setfillstyle(SOLID_FILL, 125);
    bar(0, 0, getmaxx(), getmaxy());
    boton(0, 0, maxx(), 50, 0, "", NEGRO, 124);
    setcolor(0);
    settextstyle(SCRIPT_FONT, HORIZ_DIR, 4);
    outtextxy(60, 0, "Diccionario Interactivo");
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 5);
    outtextxy(400, 0, "MORVIK");
    barra_estado();
}

void barra_estado() { boton(0, 450, maxx(), maxy(), 0, "", 0, 0); }

void estado(const char* t) {
    barra_estado();
    texto_estado(t);
}

void esperar_tecla() {
    if (getch() == 0) getch();
}

void pitido() {
    sound(1000);
    delay(50);
    nosound();
}

void aviso(const char* t) {
    pitido();
    barra_estado();
    icon10(5, 455);
    texto_estado(t, 4);
}

void campo_palabra(int16_t fondo) { boton(190, 190, 420, 210, 1, "", 0, fondo); }
void area_definicion(int16_t fondo) { boton(190, 240, 450, 370, 1, "", 0, fondo); }

void ventana_entrada(const char* titulo, const char* etiqueta, int16_t fondo_palabra,
                     int16_t fondo_definicion) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana(75, 125, 550, 390, titulo, 0, 0);
    setcolor(0);
    outtextxy(100, 190, "Palabra:");
    outtextxy(100, 240, etiqueta);
    campo_palabra(fondo_palabra);
    area_definicion(fondo_definicion);
}

// ---- Menus ----

void menu() { botones(MENU, 5); }
void menu_buscar() { botones(MENU_BUSCAR, 4); }

void rectangulo(int16_t pos) {
    if (pos < 1 || pos > 5) return;
    int y = ARRIBA_BOTON[pos - 1];
    setcolor(NEGRO);
    setlinestyle(DOTTED_LINE, 0, 2);
    rectangle(185, y + 4, 425, y + 21);
    setlinestyle(SOLID_LINE, 0, 2);
    rectangle(180, y, 430, y + 25);
    setlinestyle(SOLID_LINE, 0, 0);
}

// ---- Screens ----

void acerca_de() {
    base();
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    ventana(125, 100, 525, 400, "Acerca de... ;-)", 0, 0);
    texto_estado("Creadores del Diccionario Interactivo MORVIK.");

    settextstyle(TRIPLEX_SCR_FONT, VERT_DIR, 6);
    setcolor(26);
    outtextxy(430, 133, "DALVENT");

    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    setcolor(0);
    outtextxy(150, 140, "Programadores:");
    outtextxy(150, 250, "Diseñadores Gráficos:"_cp);
    for (int regla_y : {158, 268}) {
        setcolor(15);
        line(140, regla_y, 500, regla_y);
        setcolor(8);
        line(140, regla_y - 1, 500, regla_y - 1);
    }

    for (int i = 0; i < 4; ++i) {
        int16_t y = ARRIBA_CREDITO[i];
        icon2(150, static_cast<int16_t>(y + 3));
        setcolor(0);
        settextstyle(SMALL_FONT, HORIZ_DIR, 5);
        outtextxy(170, y, CREDITOS[i].quien);
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        outtextxy(180, y + 20, "E-mail:");
        setcolor(1);
        outtextxy(230, y + 20, CREDITOS[i].correo);
    }

    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 3);
    outtextxy(150, 370, "Las palabras se guardan al salir del programa.");
    outtextxy(150, 380, "Escriba a cualquiera de las direcciones de arriba.");
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(435, 380, "Versión 1.0"_cp);
    esperar_tecla();
}

void buscar_palabra(letra1* dic, int16_t op) {
    limpiar(&fichero);
    barra_estado();
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(0);
    if (op == 0) {
        estado("Introduce la palabra a buscar (longitud máxima 20 letras)."_cp);
        ventana_entrada("Buscar una palabra", "Definición:"_cp, 30, 28);
    } else {
        estado("Introduce la palabra a modificar (longitud máxima 20 letras)."_cp);
        ventana_entrada("Modificar una palabra", "Definición:"_cp, 30, 28);
    }
    icon2(85, 193);
    intro_letras(200, 195, fichero.palabra, TAM_PALABRA - 1, 0, SMALL_FONT, 4, 30);
    minusculas(fichero.palabra);
    icon8(85, 193);

    if (buscar(dic, &fichero)) {
        imprime_def(fichero.definicion);
        barra_estado();
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        setcolor(0);
        if (op == 0) outtextxy(30, 460, "Para volver al menu de búsqueda pulse una tecla."_cp);
    } else {
        setcolor(0);
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        outtextxy(200, 245, "La palabra introducida no está en la base"_cp);
        outtextxy(200, 257, "de datos del diccionario.");
        estado("Para introducir la palabra, seleccione nueva palabra en el menú general."_cp);
    }
}

void nueva_palabra(letra1* dic) {
    def* entrada = nueva_entrada("No hay memoria suficiente. El programa debe terminar.");
    limpiar(&fichero);

    base();
    ventana_entrada("Nueva palabra", "Definición:"_cp, 30, 28);
    texto_estado("Introduce la palabra (longitud máxima 20 letras)."_cp);
    icon2(85, 193);
    intro_letras(200, 195, fichero.palabra, TAM_PALABRA - 1, 0, SMALL_FONT, 4, 30);
    minusculas(fichero.palabra);
    campo_palabra(28);
    setcolor(0);
    outtextxy(200, 195, fichero.palabra);

    // A word of one or two letters has no place in the three-letter index.
    const char* rechazo = nullptr;
    if (std::strlen(fichero.palabra) < 3)
        rechazo = "La palabra debe tener al menos tres letras.";
    else if (buscar(dic, &fichero))
        rechazo = "La palabra introducida ya existe. Pulse ENTER para volver al menú."_cp;
    if (rechazo) {
        aviso(rechazo);
        devolver_entrada(entrada);
        esperar_tecla();
        return;
    }

    area_definicion(30);
    icon8(85, 193);
    estado("Introduce la definición de la palabra (longitud máxima 100 caracteres)."_cp);
    icon2(85, 243);
    introdef(200, 245, fichero.definicion, TAM_DEFINICION, 0, SMALL_FONT, 4, 30);
    icon8(85, 243);

    copiar_campo(entrada->palabra, fichero.palabra, TAM_PALABRA);
    copiar_campo(entrada->definicion, fichero.definicion, TAM_DEFINICION);
    insertar_def(dic, entrada);
}

void modif_palabra(letra1* dic) {
    buscar_palabra(dic, 1);
    if (!buscar(dic, &fichero)) return;

    estado("Pulse ENTER para modificar la definición o ESC para volver al menú."_cp);
    for (;;) {
        int k = getch();
        if (k == 0)
            getch();
        else if (k == TECLA_ESC)
            return;
        else if (k == TECLA_ENTER)
            break;
    }
    estado("Introduce la nueva definición de la palabra (longitud máxima 100 caracteres)."_cp);
    campo_palabra(28);
    area_definicion(30);
    setcolor(0);
    outtextxy(200, 195, fichero.palabra);
    std::memset(fichero.definicion, 0, TAM_DEFINICION);
    icon2(85, 243);
    introdef(200, 245, fichero.definicion, TAM_DEFINICION, 0, SMALL_FONT, 4, 30);
    cambiar_def(dic, fichero.palabra, fichero.definicion);
}

int detectEGA() { return 2; }

namespace {

// The warnings of a lexaro that cannot take the dictionary's lock, by cause.
constexpr pc::LockTexts AVISOS_CERROJO{
    .busy = "El diccionario ya está abierto en otro programa. Pulse una tecla para salir."_cp,
    .not_a_file = "El cerrojo lexaro.lck no es un fichero. Pulse una tecla para salir.",
    .no_permission = "No hay permiso para escribir lexaro.lck. Pulse una tecla para salir.",
    .no_drive = "lexaro.lck queda fuera de la unidad K. Pulse una tecla para salir.",
    .other = "No se puede usar lexaro.lck. Pulse una tecla para salir.",
};

} // namespace

void checkerrors() {
    int codigo = graphresult();
    if (codigo == grOk) return;
    pc::printf("Graphics error: %s\n", grapherrormsg(codigo));
    pc::printf("Press any key to halt:");
    getch();
    pc::exit(1);
}

void principal() {
    installuserdriver("SVGA256", detectEGA);
    checkerrors();
    int driver = DETECT, modo = 0;
    initgraph(&driver, &modo, "c:\\tc\\bgi");
    checkerrors();

    pantalla_carga();
    if (pc::LockFailure fallo = tomar_cerrojo(); fallo != pc::LockFailure::none) {
        aviso(AVISOS_CERROJO.text(fallo));
        esperar_tecla();
        closegraph();
        pc::exit(1);
    }
    lexaro = inicializar();
    // The platform's own allocations while loading (drawing the bar, reading
    // the file) run out of memory as the entries do, and end the same way.
    try {
        if (!cargar_lexaro(lexaro)) {
            // Saving over it would put words where something else was.
            aviso("lexaro.bsd no es un fichero del diccionario. Pulse una tecla para salir.");
            esperar_tecla();
            closegraph();
            pc::exit(1);
        }
    } catch (const std::bad_alloc&) {
        sin_memoria("No hay memoria suficiente.");
    }
    on_close(salir);
    // A page that goes away keeps the words as "Salir" would, and lexaro
    // goes on while the page stays.
    on_save([] { grabar_arbol(lexaro); });

    // The main menu ends only through "Salir", which saves and ends the program.
    int16_t pos = 1;
    correr_menu(GENERAL, pos, lexaro);
    salir();
}

} // namespace diccionario
