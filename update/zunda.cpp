// zunda: brings the client master file up to date with the movements written
// by veltris, by a sequential merge on the client code (both files are in
// ascending code order), logs the deleted clients and removes the movements.
// The movements of one code are applied in the order they were recorded (the
// sort keeps that order), each to the client as the ones before left it.
//
// No client may be lost whatever state the files are found in, and other
// programs may use them at the same time, so:
// - the whole run holds the client files lock (lent by veltris when it runs
//   zunda; taken here when zunda is run by hand);
// - the inputs are checked before anything changes: a torn last movement
//   (never confirmed) is cut off, a torn end of the master is kept in
//   clientes.res and said once, movements out of order are refused;
// - the old master is kept as clientes.tmp while the new one is written, and
//   the new log, when clients were deleted, as clientes.lgn;
// - the merge is decided by one step: deleting clientes.mov, once the new
//   master and the new log are on disk. A run that stopped before it is run
//   again from clientes.tmp; one that stopped after it is finished (the log
//   takes clientes.lgn's place, clientes.tmp goes). So every deleted
//   client is logged exactly once.
//
// Start reading at main().
#include "clientes.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace pc;

namespace {

const char* const ERROR_ACTUALIZAR = "Error: no se puede actualizar el fichero de clientes.";

using Bytes = std::vector<uint8_t>;

maestro regmaes;
movi regmov;
Bytes movimientos; // the movements file, read whole once it is checked
size_t pos_mov = 0;
std::FILE* maes = nullptr;
std::FILE* maestmp = nullptr;
bool fin_mov = false, fin_maes = false;

bool movido = false;      // the old master is clientes.tmp (an empty one when there was none)
bool primera_vez = false; // there was no master: this run makes the first one
Bytes bajas;              // the deleted clients as they stood, as log records, logged at the end

void limpiar1() { std::memset(&regmov, 0, sizeof regmov); }
void limpiar2() { std::memset(&regmaes, 0, sizeof regmaes); }

void leer_movimiento() {
    limpiar1();
    if (pos_mov + TAM_MOVI > movimientos.size()) {
        fin_mov = true;
        return;
    }
    decodificar(movimientos.data() + pos_mov, regmov);
    pos_mov += TAM_MOVI;
}

// A first run has no old master: it is exhausted from the start.
void leer_maestro() {
    limpiar2();
    if (!maestmp || !leer(maestmp, regmaes)) fin_maes = true;
}

// Files are read and written in large blocks: a merge of thousands of
// records makes a handful of system calls, not one per record. Each stream
// open at one time has a buffer of its own.
constexpr size_t TAM_BLOQUE = 1 << 16;
char bloque_maes[TAM_BLOQUE], bloque_maestmp[TAM_BLOQUE];

std::FILE* abrir(const char* ruta, const char* modo, char (&bloque)[TAM_BLOQUE]) {
    std::FILE* f = pc::fopen(ruta, modo);
    if (f) std::setvbuf(f, bloque, _IOFBF, TAM_BLOQUE);
    return f;
}

void cerrar(std::FILE*& f) {
    if (f) std::fclose(f);
    f = nullptr;
}

[[noreturn]] void fallar(const char* mensaje) {
    pc::printf("%s", mensaje);
    getch();
    pc::exit(1);
}

// A whole file's bytes; false when it exists and cannot be read (or is too
// large to hold). The bytes go straight into the vector, sized for the whole
// file: one read, and one more that finds the end.
bool leer_todo(const char* ruta, Bytes& datos) {
    datos.clear();
    if (!pc::exists(ruta)) return true;
    std::FILE* f = pc::fopen(ruta, "rb");
    if (!f) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const long long largo = pc::file_size(ruta);
    size_t hecho = 0;
    bool cabe = true;
    try {
        datos.resize(static_cast<size_t>(std::max(largo, 0LL)) + 1);
        for (size_t n; (n = std::fread(datos.data() + hecho, 1, datos.size() - hecho, f)) > 0;) {
            hecho += n;
            if (hecho == datos.size()) datos.resize(2 * hecho); // it grew meanwhile
        }
    } catch (const std::bad_alloc&) {
        cabe = false;
    }
    datos.resize(std::min(hecho, datos.size()));
    bool ok = cabe && !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Adds bytes zunda cannot use to the end of clientes.res, on disk when it
// returns true. Nothing there is ever deleted or overwritten: the file is
// replaced whole by its old content and the new bytes, so a cut leaves one
// or the other. Bytes the file already ends with are not added again: they
// are those a run that stopped right after keeping them kept.
bool apartar(const Bytes& restos) {
    Bytes ya;
    if (!leer_todo(FICHERO_APARTADO, ya)) return false;
    if (ya.size() >= restos.size() &&
        std::equal(restos.begin(), restos.end(), ya.end() - static_cast<long>(restos.size())))
        return true;
    ya.insert(ya.end(), restos.begin(), restos.end());
    return pc::replace_file(FICHERO_APARTADO, ya.data(), ya.size());
}

// A master whose length is not a whole number of records (damage from
// outside: zunda writes whole records) would block every merge. Its whole
// records are the clients; the torn end is kept in clientes.res, cut off the
// master, and the user is told once.
void apartar_cola(const char* ruta) {
    const long long largo = pc::file_size(ruta);
    const long long cola = largo > 0 ? largo % static_cast<long long>(TAM_CLIENTE) : 0;
    if (cola == 0) return;
    Bytes datos;
    if (!leer_todo(ruta, datos) || static_cast<long long>(datos.size()) != largo) fallar(ERROR_ACTUALIZAR);
    if (!apartar(Bytes(datos.end() - cola, datos.end())) || !pc::truncate(ruta, largo - cola))
        fallar(ERROR_ACTUALIZAR);
    pc::printf("%s", "Aviso: el final de clientes.dat estaba dañado y se ha guardado en clientes.res."_cp);
    getch();
}

// Whether clientes.dat can be the new master a run that stopped began:
// every whole record in it is one of the old master's or one a movement
// makes. `dat` gets its bytes. False with `leido` false when a file cannot
// be read.
bool es_maestro_a_medias(Bytes& dat, bool& leido) {
    Bytes tmp, movs;
    leido = leer_todo(FICHERO_MAESTRO, dat) && leer_todo(FICHERO_TEMPORAL, tmp) &&
            leer_todo(FICHERO_MOVIMIENTOS, movs);
    if (!leido) return false;
    std::set<Bytes> conocidos;
    for (size_t i = 0; i + TAM_CLIENTE <= tmp.size(); i += TAM_CLIENTE)
        conocidos.emplace(tmp.begin() + static_cast<long>(i),
                          tmp.begin() + static_cast<long>(i + TAM_CLIENTE));
    for (size_t i = 0; i + TAM_MOVI <= movs.size(); i += TAM_MOVI) {
        movi m;
        decodificar(movs.data() + i, m);
        Bytes r(TAM_CLIENTE);
        codificar(cliente_de(m), r.data());
        conocidos.insert(r);
    }
    for (size_t i = 0; i + TAM_CLIENTE <= dat.size(); i += TAM_CLIENTE)
        if (conocidos.count(Bytes(dat.begin() + static_cast<long>(i),
                                  dat.begin() + static_cast<long>(i + TAM_CLIENTE))) == 0)
            return false;
    return true;
}

// A new master begun by a run that stopped is thrown away before the merge
// runs again: every record in it came from the old master or a movement, and
// both are still there. A file holding anything else is not one of ours; it
// is kept in clientes.res before it goes.
bool descartar_maestro_nuevo() {
    if (!pc::exists(FICHERO_MAESTRO)) return true;
    Bytes dat;
    bool leido = false;
    if (!es_maestro_a_medias(dat, leido)) {
        if (!leido || !apartar(dat)) return false;
        pc::printf(
            "%s",
            "Aviso: clientes.dat no era de una actualización a medias y se ha guardado en clientes.res."_cp);
        getch();
    }
    // On disk before the old master comes back: after a first run, whose
    // empty stand-in then goes, a cut could otherwise leave the half-made one
    // alone as the master.
    return pc::remove(FICHERO_MAESTRO) == 0 && pc::sync_folder(FICHERO_MAESTRO);
}

// The old master back under its own name (after a first run: no master), in
// place of whatever new master was begun. Its last step needs no sync of
// its own: until the next one (the merge run again moves the master aside
// and syncs the folder) a cut leaves a state this same recovery takes up
// again, and after a failure nothing more is written.
bool reponer() {
    if (primera_vez && pc::exists(FICHERO_MAESTRO)) {
        // An empty stand-in beside a master no first run could have begun
        // (clients that no movement makes) stands for nothing: the master stays.
        Bytes dat;
        bool leido = false;
        if (!es_maestro_a_medias(dat, leido)) {
            if (!leido) return false;
            return pc::remove(FICHERO_TEMPORAL) == 0;
        }
    }
    if (!descartar_maestro_nuevo()) return false;
    if (primera_vez) return pc::remove(FICHERO_TEMPORAL) == 0;
    return pc::rename(FICHERO_TEMPORAL, FICHERO_MAESTRO) == 0;
}

// clientes.lgn, which a decided merge left whole on disk, takes the log's
// place (and its rights; a read-only log is refused) by one rename: the name
// holds the old log or the new one at every instant.
bool terminar_historico() { return pc::replace_with(FICHERO_HISTORICO, FICHERO_HISTORICO_NUEVO); }

// The states a run that stopped can leave. With the movements still there,
// its merge was not decided: its new log goes and the old master comes back.
// Without them it was: the new log takes its place and the old master goes.
// A clientes.tmp beside a master and no movements is never put in the
// master's place; alone, it is the master.
void recuperar() {
    const bool tmp = pc::exists(FICHERO_TEMPORAL);
    if (pc::exists(FICHERO_MOVIMIENTOS)) {
        // Unsynced, as in reponer(): a new log that comes back beside the
        // movements is removed again, and the merge syncs the folder before
        // it is decided.
        if (pc::exists(FICHERO_HISTORICO_NUEVO) && pc::remove(FICHERO_HISTORICO_NUEVO) != 0)
            fallar(ERROR_ACTUALIZAR);
        if (tmp) {
            // An empty old master stands for none: that run was a first run.
            primera_vez = pc::file_size(FICHERO_TEMPORAL) == 0;
            if (!reponer()) fallar(ERROR_ACTUALIZAR);
            primera_vez = false;
        }
        return;
    }
    if (pc::exists(FICHERO_HISTORICO_NUEVO) && !(terminar_historico() && pc::sync_folder(FICHERO_HISTORICO)))
        fallar(ERROR_ACTUALIZAR);
    if (!tmp) return;
    bool ok;
    if (pc::exists(FICHERO_MAESTRO) || pc::file_size(FICHERO_TEMPORAL) == 0)
        ok = pc::remove(FICHERO_TEMPORAL) == 0 && pc::sync_folder(FICHERO_TEMPORAL);
    else
        ok = pc::rename(FICHERO_TEMPORAL, FICHERO_MAESTRO) == 0 && pc::sync_folder(FICHERO_MAESTRO);
    if (!ok) fallar(ERROR_ACTUALIZAR);
}

// Something could not be written or opened before the merge was decided:
// every file goes back as it was (the old master under clientes.dat, or at
// worst still as clientes.tmp, which the next run puts back) and the run ends.
[[noreturn]] void abortar() {
    cerrar(maes);
    cerrar(maestmp);
    if (pc::exists(FICHERO_HISTORICO_NUEVO)) pc::remove(FICHERO_HISTORICO_NUEVO);
    if (movido) reponer();
    fallar(ERROR_ACTUALIZAR);
}

void grabar(const maestro& r) {
    if (!escribir(maes, r)) abortar();
}

// An addition past the old master's last client: shown, then a key.
void mostrar_alta(const maestro& r) {
    clrscr();
    pc::printf("%d \n%s \n%s \n%s \n%s", r.codigo, texto(r.nombre).c_str(), texto(r.apellidos).c_str(),
               texto(r.direccion).c_str(), texto(r.telefono).c_str());
    getch();
}

void no_existe() {
    pc::printf("Error: El cliente no existe.");
    getch();
}

// Every name of the client files must lead to a file inside drive K. One
// that leads out (a link to elsewhere) is refused before anything changes:
// the run could not write it, and would stop half way. Checked under the
// files lock (but the lock's own name, checked before it is taken): a name
// that another program's step is renaming meanwhile cannot be followed.
[[noreturn]] void fuera_de_la_unidad() {
    fallar("Error: un fichero de clientes apunta fuera de la unidad K."_cp);
}

void comprobar_rutas() {
    for (const char* f : {FICHERO_MAESTRO, FICHERO_MOVIMIENTOS, FICHERO_TEMPORAL, FICHERO_HISTORICO,
                          FICHERO_HISTORICO_NUEVO, FICHERO_APARTADO})
        if (pc::host_path(f).empty()) fuera_de_la_unidad();
}

// A torn last movement was never confirmed (veltris confirms a movement
// once it is whole on disk): it is cut off. Movements out of order would
// drop clients: refused before any change. The movements read here are the
// ones the merge applies.
void leer_movimientos() {
    const long long largo = pc::file_size(FICHERO_MOVIMIENTOS);
    const long long cola = largo > 0 ? largo % static_cast<long long>(TAM_MOVI) : 0;
    if (cola != 0 && !pc::truncate(FICHERO_MOVIMIENTOS, largo - cola)) fallar(ERROR_ACTUALIZAR);
    if (!pc::exists(FICHERO_MOVIMIENTOS) || !leer_todo(FICHERO_MOVIMIENTOS, movimientos))
        fallar(ERROR_ACTUALIZAR);
    movimientos.resize(movimientos.size() - movimientos.size() % TAM_MOVI);
    movi m;
    int16_t anterior = 0;
    for (size_t i = 0; i < movimientos.size(); i += TAM_MOVI) {
        decodificar(movimientos.data() + i, m);
        if (i > 0 && m.codigo < anterior) fallar("Error: los movimientos no están ordenados."_cp);
        anterior = m.codigo;
    }
}

// The movements of one code (the current one and those after it), applied
// in turn to the client of that code in the old master, if any. The client
// left at the end is written. Additions past the old master's last client
// are shown, as in a first run; movements that find no client are reported,
// except in a first run, which passes over them silently.
void aplicar_grupo() {
    const int16_t codigo = regmov.codigo;
    const bool al_final = fin_maes;
    bool existe = !fin_maes && regmaes.codigo == codigo;
    maestro actual{};
    if (existe) {
        actual = regmaes;
        leer_maestro();
    }
    for (; !fin_mov && regmov.codigo == codigo; leer_movimiento()) {
        switch (aplicar(regmov, existe, actual)) {
        case Efecto::alta:
            if (al_final) mostrar_alta(actual);
            break;
        case Efecto::duplicado:
            pc::printf("Error cliente duplicado.");
            getch();
            break;
        case Efecto::baja:
            pc::printf("Dando de baja...");
            bajas.resize(bajas.size() + TAM_CLIENTE);
            codificar(actual, bajas.data() + bajas.size() - TAM_CLIENTE);
            break;
        case Efecto::cambio:
            break;
        case Efecto::no_existe:
            if (!primera_vez) no_existe();
            break;
        }
    }
    if (existe) grabar(actual);
}

// The sequential merge: old master records below the next movement's code
// are copied, each code with movements is applied as a group, and what is
// left of the old master is copied at the end.
void fusionar_registros() {
    leer_movimiento();
    leer_maestro();
    while (!fin_mov) {
        if (!fin_maes && regmaes.codigo < regmov.codigo) {
            grabar(regmaes);
            leer_maestro();
        } else {
            aplicar_grupo();
        }
    }
    for (; !fin_maes; leer_maestro()) grabar(regmaes);
}

// No master yet: the additions make it. An empty clientes.tmp stands for
// the missing old master meanwhile, so that an interrupted first run is also
// found and run again.
void crear_maestro() {
    primera_vez = true;
    std::FILE* marca = pc::fopen(FICHERO_TEMPORAL, "wb");
    if (!marca) fallar(ERROR_ACTUALIZAR);
    movido = true;
    if (std::fclose(marca) != 0 || !pc::sync_folder(FICHERO_TEMPORAL)) abortar();
    maes = abrir(FICHERO_MAESTRO, "w+b", bloque_maes);
    if (!maes) abortar();
    fusionar_registros();
}

void fusionar() {
    if (pc::rename(FICHERO_MAESTRO, FICHERO_TEMPORAL) != 0) fallar(ERROR_ACTUALIZAR);
    movido = true;
    if (!pc::sync_folder(FICHERO_TEMPORAL)) abortar();
    maes = abrir(FICHERO_MAESTRO, "w+b", bloque_maes);
    maestmp = abrir(FICHERO_TEMPORAL, "rb", bloque_maestmp);
    if (!maes || !maestmp) abortar();
    fusionar_registros();
}

// The new log, the old one with the deleted clients after it, as
// clientes.lgn with its bytes on disk (its name is synced with the new
// master's).
void preparar_historico() {
    Bytes log;
    if (!leer_todo(FICHERO_HISTORICO, log)) abortar();
    // A torn end (damage from outside: the log is only ever replaced whole)
    // would shift every client logged after it: it is kept in clientes.res.
    if (const size_t cola = log.size() % TAM_CLIENTE; cola != 0) {
        if (!apartar(Bytes(log.end() - static_cast<long>(cola), log.end()))) abortar();
        log.resize(log.size() - cola);
        pc::printf("%s",
                   "Aviso: el final de clientes.log estaba dañado y se ha guardado en clientes.res."_cp);
        getch();
    }
    std::FILE* f = pc::fopen(FICHERO_HISTORICO_NUEVO, "wb"); // unbuffered: a write for each part
    if (!f) abortar();
    std::setvbuf(f, nullptr, _IONBF, 0);
    // An empty part is no write at all (its data may be null).
    auto escribir_parte = [f](const Bytes& parte) {
        return parte.empty() || std::fwrite(parte.data(), 1, parte.size(), f) == parte.size();
    };
    bool ok = escribir_parte(log) && escribir_parte(bajas) && pc::sync_file(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) abortar();
}

// The new master and the new log reach the disk; deleting the movements
// then decides the merge, after which the new log takes the old one's place
// and the old master goes. A failure after the decision leaves what the next
// run finishes.
void terminar() {
    if (!pc::sync_file(maes)) abortar();
    cerrar(maestmp);
    bool cerrado = std::fclose(maes) == 0;
    maes = nullptr;
    if (!cerrado) abortar();
    if (!bajas.empty()) preparar_historico();
    // The new names too, in one sync: the new master was made after the old
    // one moved aside, and a cut could otherwise keep the movements' removal
    // and lose it or the new log.
    if (!pc::sync_folder(FICHERO_MAESTRO)) abortar();
    if (pc::remove(FICHERO_MOVIMIENTOS) != 0) abortar();
    if (!pc::sync_folder(FICHERO_MOVIMIENTOS)) fallar(ERROR_ACTUALIZAR);
    // Both changes of names after the decision go to disk in one sync: a cut
    // between them leaves, in any mix, a state the next run finishes.
    if (!bajas.empty() && !terminar_historico()) fallar(ERROR_ACTUALIZAR);
    if (pc::remove(FICHERO_TEMPORAL) != 0 || !pc::sync_folder(FICHERO_TEMPORAL)) fallar(ERROR_ACTUALIZAR);
}

} // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::about::zunda);
    if (pc::host_path(FICHERO_CERROJO).empty()) fuera_de_la_unidad();
    pc::FileLock cerrojo = cerrojo_clientes();
    // Not held: another program kept the files past the wait, or (no lock
    // file to be had) the folder cannot be written at all.
    if (!cerrojo.held())
        fallar(pc::exists(FICHERO_CERROJO) ? "Error: los ficheros de clientes están ocupados."_cp
                                           : ERROR_ACTUALIZAR);
    comprobar_rutas();
    recuperar();
    if (pc::exists(FICHERO_MAESTRO)) apartar_cola(FICHERO_MAESTRO);
    if (!pc::exists(FICHERO_MOVIMIENTOS)) {
        pc::printf("No hay movimientos.");
        pc::exit(0);
    }
    leer_movimientos();
    // Room for a deletion of every code a movement may name, reserved, not
    // touched: the log records are written in place as the merge goes.
    bajas.reserve(std::min<size_t>(movimientos.size() / TAM_MOVI, 1 << 16) * TAM_CLIENTE);
    if (pc::exists(FICHERO_MAESTRO))
        fusionar();
    else
        crear_maestro();
    terminar();
    pc::exit(0);
}
