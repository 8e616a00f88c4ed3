// Loading and saving the dictionary files. See ficheros.h.
//
// The loading bar: up to 30 blue blocks 11 pixels apart from x = 136, paced by
// the count of the last save so that it fills in about 28 steps of 250 ms.
#include "ficheros.h"

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace diccionario {

using namespace pc;

namespace {

constexpr char CABECERA[] = "Fichero del diccionario\n"; // and its terminator: 25 bytes
constexpr long TAM_CABECERA = 25;
constexpr size_t TAM_REGISTRO = TAM_PALABRA + TAM_DEFINICION;
constexpr int BLOQUE_Y = 267, PRIMER_BLOQUE_X = 136, PASO_BLOQUE = 11, FIN_BARRA = 464;
constexpr int16_t MAX_CUENTA = 32767;
// The most bar steps a true count gives: one a record up to a count of 55.
// A count older than the file (3 in front of thousands of records) would
// otherwise pause after every record, for minutes; past this many steps the
// load goes on without pausing.
constexpr int MAX_PASOS = 55;

// Working variables of the load.
int16_t con = 0;     // the count of the last save
int16_t numero = 0;  // records per bar step, or blocks per record
int16_t cuantos = 0; // blocks per bar step
int16_t conaux = 0;  // records left until the next bar step
int x_bloque = PRIMER_BLOQUE_X;

// Held from before the load to the end of the program.
constexpr int ESPERA_CERROJO_MS = 1000;
FileLock cerrojo;

// Set when the dictionary file is there but could not be read whole: saving
// over it would lose what was not read.
bool fichero_protegido = false;

void bloques(int n) {
    for (; n > 0 && x_bloque + 8 < FIN_BARRA; --n) {
        icon11(static_cast<int16_t>(x_bloque), BLOQUE_Y);
        x_bloque += PASO_BLOQUE;
    }
}

void leer_cuenta() {
    con = 0;
    std::FILE* f = pc::fopen(RUTA_CUENTA, "rb");
    if (!f) return;
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) == 2) con = static_cast<int16_t>(b[0] | b[1] << 8);
    std::fclose(f);
    if (con < 0) con = 0;
}

// Reads the next whole record into fichero; false at the end of the file.
// The program has one thread: the stream's lock would only cost time.
bool leer_registro(std::FILE* f) {
    char r[TAM_REGISTRO];
    limpiar(&fichero);
    if (fread_unlocked(r, 1, TAM_REGISTRO, f) != TAM_REGISTRO) return false;
    copiar_campo(fichero.palabra, r, TAM_PALABRA);
    copiar_campo(fichero.definicion, r + TAM_PALABRA, TAM_DEFINICION);
    return true;
}

bool escribir_registro(std::FILE* f, const def* e) {
    limpiar(&fichero);
    copiar_campo(fichero.palabra, e->palabra, TAM_PALABRA);
    copiar_campo(fichero.definicion, e->definicion, TAM_DEFINICION);
    return std::fwrite(fichero.palabra, 1, TAM_PALABRA, f) == TAM_PALABRA &&
           std::fwrite(fichero.definicion, 1, TAM_DEFINICION, f) == TAM_DEFINICION;
}

// Makes the folder of the dictionary files when it is missing, so that the
// first save has somewhere to go.
void crear_carpeta() {
    std::string ruta = host_path(RUTA_DICCIONARIO);
    if (ruta.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ruta).parent_path(), ec);
}

} // namespace

bool tomar_cerrojo() {
    crear_carpeta();
    cerrojo = lock_files(RUTA_CERROJO, ESPERA_CERROJO_MS);
    if (cerrojo.held()) {
        // No other lexaro is saving now: a hidden copy beside the files is
        // what a save cut short left, never a file in use.
        remove_replace_leftovers(RUTA_DICCIONARIO);
        remove_replace_leftovers(RUTA_CUENTA);
        return true;
    }
    // The lock file opens but its lock is taken: another lexaro is running.
    if (std::FILE* f = pc::fopen(RUTA_CERROJO, "r+b")) {
        std::fclose(f);
        return false;
    }
    return true;
}

void cargar_lexaro(letra1* dic) {
    std::FILE* f = pc::fopen(RUTA_DICCIONARIO, "rb");
    if (f) {
        cargar_lexaro(dic, f);
        std::fclose(f);
        return;
    }
    // There but not readable: what is in it must not be saved over.
    fichero_protegido = pc::exists(RUTA_DICCIONARIO);
    x_bloque = PRIMER_BLOQUE_X;
    delay(500);
}

void cargar_lexaro(letra1* dic, std::FILE* f) {
    fichero_protegido = false;
    x_bloque = PRIMER_BLOQUE_X;
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    leer_cuenta();
    std::fseek(f, TAM_CABECERA, SEEK_SET);
    bool hay = leer_registro(f);

    // With no count to go by the bar shows half at once and the rest at the end.
    bool por_pasos = con > 1;
    if (!por_pasos) {
        bloques(14);
        delay(500);
    } else if ((numero = static_cast<int16_t>(28 / con)) == 0) {
        numero = static_cast<int16_t>(con / 28);
        conaux = numero;
        cuantos = 1;
    } else {
        conaux = 1;
        cuantos = numero;
    }

    int pasos = 0;
    while (hay) {
        def* e = nueva_entrada("No hay memoria suficiente.");
        copiar_campo(e->palabra, fichero.palabra, TAM_PALABRA);
        copiar_campo(e->definicion, fichero.definicion, TAM_DEFINICION);
        apilar_def(dic, e);

        hay = leer_registro(f);

        if (por_pasos && --conaux == 0) {
            bloques(cuantos);
            if (++pasos <= MAX_PASOS) delay(250);
            conaux = 28 / con != 0 ? 1 : numero;
        }
    }
    ordenar_cubos(dic);
    bloques(30); // whatever is left of the bar
    // A read that failed part-way: the rest of the file was never read.
    if (std::ferror(f)) fichero_protegido = true;
    delay(500);
}

void guardar_arbol(letra1* dic) {
    if (!grabar_arbol(dic)) {
        pc::printf("No se puede guardar el diccionario.");
        getch();
    }
}

bool grabar_arbol(letra1* dic) {
    long escritos = 0;
    auto escribir = [&](std::FILE* f) {
        bool ok = std::fwrite(CABECERA, 1, TAM_CABECERA, f) == TAM_CABECERA;
        recorrer(dic, [&](def* e) {
            ok = escribir_registro(f, e) && ok;
            ++escritos;
            return ok;
        });
        for (def* e = apartadas(); e && ok; e = e->sig) {
            ok = escribir_registro(f, e);
            ++escritos;
        }
        return ok;
    };
    crear_carpeta();
    bool grabado = !fichero_protegido && replace_file(RUTA_DICCIONARIO, escribir);
    if (!grabado) escritos = 0;

    // The count only paces the next loading bar: when it cannot be written the
    // next start just fills the bar differently.
    con = static_cast<int16_t>(std::min<long>(escritos, MAX_CUENTA));
    replace_file(RUTA_CUENTA, [](std::FILE* f) {
        unsigned char b[2] = {static_cast<unsigned char>(con & 0xFF),
                              static_cast<unsigned char>((con >> 8) & 0xFF)};
        return std::fwrite(b, 1, 2, f) == 2;
    });
    return grabado;
}

} // namespace diccionario
