// Loading and saving the dictionary files. See ficheros.h.
//
// The loading bar: up to 30 blue blocks 11 pixels apart from x = 136, paced by
// the count of the last save so that it fills in about 28 steps of 250 ms.
#include "ficheros.h"

#include "pantallas.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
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

// The count only paces the next loading bar: when it cannot be written the
// next start just fills the bar differently.
void grabar_cuenta(long escritos) {
    con = static_cast<int16_t>(std::min<long>(escritos, MAX_CUENTA));
    replace_file(RUTA_CUENTA, [](std::FILE* f) {
        unsigned char b[2] = {static_cast<unsigned char>(con & 0xFF),
                              static_cast<unsigned char>((con >> 8) & 0xFF)};
        return std::fwrite(b, 1, 2, f) == 2;
    });
}

// Adds the torn end of the dictionary, `resto`, to lexaro.res, unless the
// file already ends with it (kept by a run that did not save); true when
// they are on disk. The file is replaced whole, so a cut leaves it with or
// without them. `nuevo` says whether they were added now.
bool apartar(const std::string& resto, bool& nuevo) {
    nuevo = false;
    std::string ya;
    if (pc::exists(RUTA_APARTADO)) {
        std::FILE* f = pc::fopen(RUTA_APARTADO, "rb");
        if (!f) return false;
        char bloque[4096];
        for (size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) ya.append(bloque, n);
        bool leido = !std::ferror(f);
        std::fclose(f);
        if (!leido) return false;
    }
    if (ya.size() >= resto.size() && ya.compare(ya.size() - resto.size(), resto.size(), resto) == 0)
        return true;
    ya += resto;
    nuevo = true;
    return replace_file(RUTA_APARTADO, ya.data(), ya.size());
}

// The torn last record of a dictionary `largo` bytes long, read from `f`,
// goes to lexaro.res; when it cannot, the file is not saved over.
void apartar_cola(std::FILE* f, long long largo) {
    const long long cola = (largo - TAM_CABECERA) % static_cast<long long>(TAM_REGISTRO);
    std::string resto(static_cast<size_t>(cola), '\0');
    bool nuevo = false;
    if (fseeko(f, largo - cola, SEEK_SET) != 0 ||
        std::fread(resto.data(), 1, resto.size(), f) != resto.size() || !apartar(resto, nuevo)) {
        fichero_protegido = true;
        return;
    }
    if (nuevo) {
        aviso("Final de lexaro.bsd dañado: guardado en lexaro.res. Pulse una tecla."_cp);
        esperar_tecla();
    }
}

} // namespace

pc::LockFailure tomar_cerrojo() {
    crear_carpeta();
    cerrojo = lock_files(RUTA_CERROJO, ESPERA_CERROJO_MS);
    if (cerrojo.held()) {
        // No other lexaro is saving now: a hidden copy beside the files is
        // what a save cut short left, never a file in use.
        remove_replace_leftovers(RUTA_DICCIONARIO);
        remove_replace_leftovers(RUTA_CUENTA);
    }
    return cerrojo.failure();
}

bool cargar_lexaro(letra1* dic) {
    std::FILE* f = pc::fopen(RUTA_DICCIONARIO, "rb");
    if (!f) {
        // There but not readable: what is in it must not be saved over.
        fichero_protegido = pc::exists(RUTA_DICCIONARIO);
        x_bloque = PRIMER_BLOQUE_X;
        delay(500);
        return true;
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16); // before any read of the stream
    char inicio[TAM_CABECERA];
    const size_t leidos = std::fread(inicio, 1, sizeof inicio, f);
    const long long largo = pc::file_size(RUTA_DICCIONARIO);
    const Diccionario es =
        std::ferror(f) ? Diccionario::no_es : comprobar_diccionario({inicio, leidos}, largo);
    if (es == Diccionario::no_es) {
        std::fclose(f);
        fichero_protegido = true;
        return false;
    }
    cargar_lexaro(dic, f);
    if (es == Diccionario::cortado && !fichero_protegido) apartar_cola(f, largo);
    std::fclose(f);
    return true;
}

void cargar_lexaro(letra1* dic, std::FILE* f) {
    fichero_protegido = false;
    x_bloque = PRIMER_BLOQUE_X;
    leer_cuenta();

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
    const bool leido = leer_diccionario(dic, f, [&] {
        if (por_pasos && --conaux == 0) {
            bloques(cuantos);
            if (++pasos <= MAX_PASOS) delay(250);
            conaux = 28 / con != 0 ? 1 : numero;
        }
    });
    bloques(30); // whatever is left of the bar
    // A read that failed part-way: the rest of the file was never read.
    if (!leido) fichero_protegido = true;
    delay(500);
}

bool leer_diccionario(letra1* dic, std::FILE* f, const std::function<void()>& tras_cada) {
    std::fseek(f, TAM_CABECERA, SEEK_SET);
    while (leer_registro(f)) {
        def* e = nueva_entrada("No hay memoria suficiente.");
        copiar_campo(e->palabra, fichero.palabra, TAM_PALABRA);
        copiar_campo(e->definicion, fichero.definicion, TAM_DEFINICION);
        apilar_def(dic, e);
        if (tras_cada) tras_cada();
    }
    ordenar_cubos(dic);
    return !std::ferror(f);
}

bool escribir_diccionario(letra1* dic, std::FILE* f, long& escritos) {
    escritos = 0;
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
}

bool grabar_diccionario(letra1* dic) {
    long escritos = 0;
    crear_carpeta();
    if (!replace_file(RUTA_DICCIONARIO, [&](std::FILE* f) { return escribir_diccionario(dic, f, escritos); }))
        return false;
    grabar_cuenta(escritos);
    return true;
}

bool grabar_arbol(letra1* dic) {
    if (fichero_protegido || !grabar_diccionario(dic)) {
        grabar_cuenta(0);
        return false;
    }
    return true;
}

void guardar_arbol(letra1* dic) {
    if (!grabar_arbol(dic)) {
        pc::printf("No se puede guardar el diccionario.");
        getch();
    }
}

} // namespace diccionario
