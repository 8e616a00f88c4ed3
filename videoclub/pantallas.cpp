// veltris: the four client screens. None of them touches the master file:
// each confirmed action appends one movement (ficheros.cpp), and the master
// changes only when zunda merges the movements.
//
// The add, delete and change screens share one form (`formulario`): five
// labelled sunken boxes in a window whose viewport starts at (70, 160).
#include "veltris.h"

#include "widgets.h"

#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#include <cstring>
#include <string>

using namespace pc;

namespace veltris {

clientes socios;

namespace {

constexpr int ENTER = 13, ESC = 27, ARRIBA = 72, ABAJO = 80;
constexpr int16_t AZUL = 1, VERDE = 2, ROJO = 4, GRIS = 7, GRIS_OSCURO = 8, NEGRO = 16;

// One row of the form: its label, box and, for the data fields, the text of
// socios it holds and the size its text field takes.
struct Campo {
    const char* etiqueta;
    int16_t fila;
    int16_t derecha; // right edge of the box
    char* texto;
    int16_t a;
};

Campo campos[] = {
    {"Nombre:", 70, 220, socios.nombre, 10},
    {"Apellidos:", 100, 295, socios.apellidos, 20},
    {"Dirección:"_cp, 130, 295, socios.direccion, 20},
    {"Telefono:", 160, 220, socios.telefono, 10},
};
constexpr int N_CAMPOS = 4;
const Campo codigo_campo = {"Código:"_cp, 190, 220, nullptr, 11};

const char* const PREGUNTA_SEGURO = "¿Está seguro? (s/n)"_cp;

void pitido() {
    sound(500);
    delay(300);
    nosound();
}

// 's' or 'n', lower case only; other keys are ignored.
bool respuesta_si() {
    for (;;) {
        int tecla = getch();
        if (tecla == 's') return true;
        if (tecla == 'n') return false;
    }
}

void etiqueta(const Campo& c, int16_t color) {
    setcolor(color);
    outtextxy(30, c.fila, c.etiqueta);
}

void caja(const Campo& c) { boton(120, c.fila, c.derecha, static_cast<int16_t>(c.fila + 20), 1, "", 0, 0); }

// The common form: window, prompt, groove, labels and empty boxes. Data
// labels are blue when they can be typed into, dark grey when they only show.
void formulario(const char* titulo_form, const char* pregunta, bool datos_editables) {
    setviewport(70, 160, getmaxx(), getmaxy(), 0);
    ventana(0, 0, 500, 250, titulo_form, 0, 0);
    setcolor(ROJO);
    outtextxy(20, 30, pregunta);
    setcolor(GRIS_OSCURO);
    line(20, 50, 480, 50);
    setcolor(15);
    line(20, 51, 480, 51);
    for (const Campo& c : campos) {
        etiqueta(c, datos_editables ? AZUL : GRIS_OSCURO);
        caja(c);
    }
    etiqueta(codigo_campo, datos_editables ? GRIS_OSCURO : AZUL);
    caja(codigo_campo);
}

void mostrar_datos() {
    setcolor(NEGRO);
    for (const Campo& c : campos) {
        // A field read from the file holds at most a+1 bytes, its NUL included.
        std::string t(c.texto, strnlen(c.texto, static_cast<size_t>(c.a) + 1));
        outtextxy(130, c.fila + 2, t.c_str());
    }
}

// Small window B: a question (answered s/n) or an error (beep and a key).
void ventana_b(const char* titulo_b, const char* texto_b, bool pregunta) {
    setviewport(305, 318, 560, 400, 1);
    ventana(1, 1, 250, 75, titulo_b, 4, 0);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    if (pregunta) {
        outtextxy(30, 40, texto_b);
    } else {
        outtextxy(12, 40, texto_b);
        pitido();
        getch();
    }
}

bool preguntar(const char* titulo_b) {
    ventana_b(titulo_b, PREGUNTA_SEGURO, true);
    return respuesta_si();
}

const char* const NO_SOCIO = "El cliente no es socio nuestro.";

// What a step on the files that did not get done tells the user.
void avisar(Grabado r) {
    switch (r) {
    case Grabado::hecho:
        break;
    case Grabado::ocupados:
        ventana_error("Ficheros ocupados !!");
        break;
    case Grabado::sin_codigo:
        ventana_error("No quedan códigos !!"_cp);
        break;
    case Grabado::no_socio:
        ventana_b("Error", NO_SOCIO, false);
        break;
    case Grabado::fallido:
        ventana_error("No se puede grabar !!");
        break;
    case Grabado::sin_cerrojo:
        ventana_error(AVISOS_CERROJO.text(fallo_cerrojo));
        break;
    }
}

// Reads a client code into the code box and finds the client as it stands.
bool pedir_cliente() {
    icon2(10, 193);
    limpiar3();
    char texto_codigo[11] = {};
    introcad(130, 192, texto_codigo, codigo_campo.a, 0, SMALL_FONT, 5, GRIS);
    Grabado r = consultar_socio(leer_numero(texto_codigo), socios);
    avisar(r);
    return r == Grabado::hecho;
}

bool abre(const char* ruta, const char* mensaje) {
    std::FILE* f = pc::fopen(ruta, "rb");
    if (!f) {
        ventana_error(mensaje);
        return false;
    }
    std::fclose(f);
    return true;
}

} // namespace

void limpiar3() { std::memset(&socios, 0, sizeof socios); }

void ventana_error(const char* mensaje) {
    setviewport(180, 220, getmaxx(), getmaxy(), 0);
    ventana(20, 20, 240, 100, "Error", 4, 0);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    icon10(30, 60);
    outtextxy(60, 60, mensaje);
    pitido();
    getch();
}

void altas_clientes() {
    limpiar3();
    int codigo = 0;
    Grabado abierta = abrir_alta(codigo);
    if (abierta == Grabado::sin_codigo) return; // every code given out: nothing opens
    if (abierta != Grabado::hecho) {
        avisar(abierta);
        return;
    }
    socios.codigo = static_cast<int16_t>(codigo);

    formulario("Alta de Clientes", "Introduzca los Datos del Cliente:", true);
    char texto_codigo[8];
    std::snprintf(texto_codigo, sizeof texto_codigo, "%d", codigo);
    setcolor(NEGRO);
    outtextxy(130, static_cast<int16_t>(codigo_campo.fila + 2), texto_codigo);
    for (Campo& c : campos) {
        auto flecha = static_cast<int16_t>(c.fila + 3);
        icon2(10, flecha);
        introcad(130, static_cast<int16_t>(c.fila + 2), c.texto, c.a, NEGRO, SMALL_FONT, 5, GRIS);
        icon8(10, flecha);
    }
    ventana(240, 160, 475, 235, "Verificación de datos"_cp, 4, 0);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    outtextxy(270, 200, "¿Datos Correctos? (s/n)"_cp);
    if (!respuesta_si()) return;
    Grabado r = grabar_alta(socios);
    avisar(r);
    if (r == Grabado::hecho && socios.codigo != codigo) {
        // Another veltris took the code shown meanwhile.
        char aviso[40];
        std::snprintf(aviso, sizeof aviso, "El código asignado es el %d."_cp, socios.codigo);
        ventana_b("Aviso", aviso, false);
    }
}

void bajas_clientes() {
    if (!hay_clientes()) {
        ventana_error("No hay clientes !!");
        return;
    }
    formulario("Bajas de Clientes", "Introduzca el Código del Cliente:"_cp, false);
    if (!pedir_cliente()) return;
    icon8(10, 193);
    mostrar_datos();
    if (preguntar("Confirmar eliminación"_cp)) avisar(grabar_baja(socios));
}

void modificar_clientes() {
    if (!hay_clientes()) {
        ventana_error("No hay clientes !!");
        return;
    }
    if (!abre(FICHERO_CONTADOR, "Faltan Archivos !!")) return;
    formulario("Modificación de Clientes"_cp, "Introduzca el Código del Cliente:"_cp, false);
    if (!pedir_cliente()) return;

    icon8(10, 193);
    mostrar_datos();
    etiqueta(codigo_campo, GRIS_OSCURO);
    setcolor(GRIS);
    outtextxy(20, 30, "Introduzca el Código del Cliente:"_cp);
    setcolor(ROJO);
    outtextxy(20, 30, "Elija el Campo a Modificar:");
    for (const Campo& c : campos) etiqueta(c, AZUL);

    int actual = 0; // field under the arrow, 0 to 3
    auto flecha = [&](int16_t color) { icon9(10, static_cast<int16_t>(campos[actual].fila + 3), color); };
    flecha(ROJO);
    int cambios = 0;
    unsigned retocados = 0; // the fields retyped, one bit each
    for (;;) {
        int tecla = getch();
        if (tecla == 0) {
            int codigo = getch();
            int paso = codigo == ARRIBA && actual > 0 ? -1 : codigo == ABAJO && actual < N_CAMPOS - 1 ? 1 : 0;
            if (paso != 0) {
                flecha(GRIS);
                actual += paso;
                flecha(ROJO);
            }
        } else if (tecla == ENTER) {
            Campo& c = campos[actual];
            flecha(VERDE);
            caja(c);
            std::memset(c.texto, 0, static_cast<size_t>(c.a) + 1);
            introcad(130, static_cast<int16_t>(c.fila + 2), c.texto, c.a, NEGRO, SMALL_FONT, 5, GRIS);
            ++cambios;
            retocados |= 1u << actual;
            flecha(ROJO);
        } else if (tecla == ESC) {
            if (cambios != 0 && preguntar("Confirmar Modificación"_cp))
                avisar(grabar_cambio(socios, retocados));
            return;
        }
    }
}

void listar_clientes() {
    std::FILE* maestro = abrir_maestro();
    if (!maestro) {
        ventana_error("No hay clientes !!");
        return;
    }
    if (!abre(FICHERO_CONTADOR, "Faltan Archivos !!")) {
        std::fclose(maestro);
        getch();
        return;
    }
    setviewport(20, 160, getmaxx(), getmaxy(), 0);
    ventana(0, 0, 600, 250, "Listado de Clientes", 0, 0);
    setcolor(ROJO);
    outtextxy(10, 30, "COD   Nombre      Apellidos              Dirección              Teléfono"_cp);
    setcolor(GRIS_OSCURO);
    line(10, 50, 590, 50);
    setcolor(15);
    line(10, 51, 590, 51);
    setcolor(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);

    int lineas = 0;
    clientes c;
    while (leer(maestro, c)) {
        if (c.codigo <= 0) continue;
        if (lineas == 12) {
            getch();
            setfillstyle(SOLID_FILL, GRIS);
            bar(10, 60, 590, 240);
            setcolor(0);
            lineas = 0;
        }
        const int y = 60 + 15 * lineas;
        char codigo[8];
        std::snprintf(codigo, sizeof codigo, "%d", c.codigo);
        outtextxy(10, y, codigo);
        outtextxy(58, y, texto(c.nombre).c_str());
        outtextxy(152, y, texto(c.apellidos).c_str());
        outtextxy(332, y, texto(c.direccion).c_str());
        outtextxy(512, y, texto(c.telefono).c_str());
        ++lineas;
    }
    std::fclose(maestro);
    getch();
}

} // namespace veltris
