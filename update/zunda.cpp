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
// Start reading at zunda_main().
#include "zunda.h"

#include "clientes.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/files.h"
#include "pc/machine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace pc;

namespace {

const char* const ERROR_ACTUALIZAR = "Error: no se puede actualizar el fichero de clientes.";

using Bytes = std::vector<uint8_t>;

[[noreturn]] void fallar(const char* mensaje) {
    pc::printf("%s", mensaje);
    getch();
    pc::exit(1);
}

[[noreturn]] void abortar();

// The files of the merge are read and written a block at a time, straight
// between the file and a buffer of zunda's own (the streams are unbuffered):
// a merge of thousands of records makes a few dozen system calls, no stdio
// call per record, and holds no file whole in memory.
constexpr size_t TAM_BLOQUE = 1 << 16;

std::FILE* abrir(const char* ruta, const char* modo) {
    std::FILE* f = pc::fopen(ruta, modo);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

void cerrar(std::FILE*& f) {
    if (f) std::fclose(f);
    f = nullptr;
}

// A file read one record at a time. A file that cannot be read to its end
// stops the run: the records past that point would be lost.
struct Lectura {
    std::FILE* f = nullptr;
    uint8_t bloque[TAM_BLOQUE];
    size_t pos = 0, fin = 0;
    // The bytes of the file it reads, from its start; -1: all of them.
    long long limite = -1;
    long long leidos = 0;

    // The next record's bytes; null at the end of the file (a torn last
    // record is no record).
    const uint8_t* siguiente(size_t tam) {
        if (fin - pos < tam) {
            std::memmove(bloque, bloque + pos, fin - pos);
            fin -= pos, pos = 0;
            size_t pedir = TAM_BLOQUE - fin;
            if (limite >= 0) pedir = static_cast<size_t>(std::min<long long>(pedir, limite - leidos));
            const size_t n = std::fread(bloque + fin, 1, pedir, f);
            fin += n, leidos += static_cast<long long>(n);
            if (std::ferror(f)) abortar();
            if (fin < tam) return nullptr;
        }
        pos += tam;
        return bloque + pos - tam;
    }
    void al_principio() {
        if (std::fseek(f, 0, SEEK_SET) != 0) abortar();
        pos = fin = 0;
        leidos = 0;
    }
};

// A file written one record at a time.
struct Escritura {
    std::FILE* f = nullptr;
    uint8_t bloque[TAM_BLOQUE];
    size_t fin = 0;

    uint8_t* nuevo(size_t tam) {
        if (TAM_BLOQUE - fin < tam) volcar();
        fin += tam;
        return bloque + fin - tam;
    }
    // The records so far go to the file.
    void volcar() {
        if (fin > 0 && std::fwrite(bloque, 1, fin, f) != fin) abortar();
        fin = 0;
    }
};

Lectura movimientos, maestro_viejo; // clientes.mov; the old master, clientes.tmp
Escritura maestro_nuevo, bajas;     // clientes.dat; the new log, clientes.lgn, once a client is deleted
maestro regmaes;
movi regmov;
bool fin_mov = false, fin_maes = false;

bool movido = false;      // the old master is clientes.tmp (an empty one when there was none)
bool primera_vez = false; // there was no master: this run makes the first one
// The deleted clients go into clientes.lgn as the merge goes, after room for
// the old log's whole records, which are put before them at the end.
long long inicio_bajas = 0;

void limpiar1() { std::memset(&regmov, 0, sizeof regmov); }
void limpiar2() { std::memset(&regmaes, 0, sizeof regmaes); }

// The movements are read again as they are merged, their order and their
// fields checked again: a file changed meanwhile (by a program that ignores
// the lock) stops the run with every file as it was.
void leer_movimiento() {
    static bool primero = true;
    const int16_t anterior = regmov.codigo;
    limpiar1();
    const uint8_t* r = movimientos.siguiente(TAM_MOVI);
    if (!r) {
        fin_mov = true;
        return;
    }
    decodificar(r, regmov);
    if ((!primero && regmov.codigo < anterior) || !movimiento_valido(regmov)) abortar();
    primero = false;
}

// A first run has no old master: it is exhausted from the start. The
// master's order is checked again as it is read, as the movements' is.
void leer_maestro() {
    static bool primero = true;
    const int16_t anterior = regmaes.codigo;
    limpiar2();
    const uint8_t* r = maestro_viejo.f ? maestro_viejo.siguiente(TAM_CLIENTE) : nullptr;
    if (!r) {
        fin_maes = true;
        return;
    }
    decodificar(r, regmaes);
    if (!primero && regmaes.codigo <= anterior) abortar();
    primero = false;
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
// makes, or such a record with some of its bytes zeros (a power cut leaves
// the bytes of a new file that had not reached the disk as zeros). So
// nothing in it is lost when it goes. `dat` gets its bytes. False with
// `leido` false when a file cannot be read.
bool es_maestro_a_medias(Bytes& dat, bool& leido) {
    Bytes tmp, movs;
    leido = leer_todo(FICHERO_MAESTRO, dat) && leer_todo(FICHERO_TEMPORAL, tmp) &&
            leer_todo(FICHERO_MOVIMIENTOS, movs);
    if (!leido) return false;
    using Registro = std::array<uint8_t, TAM_CLIENTE>;
    auto registro = [](const uint8_t* bytes) {
        Registro r;
        std::copy_n(bytes, TAM_CLIENTE, r.begin());
        return r;
    };
    std::set<Registro> conocidos;
    for (size_t i = 0; i + TAM_CLIENTE <= tmp.size(); i += TAM_CLIENTE)
        conocidos.insert(registro(tmp.data() + i));
    for (size_t i = 0; i + TAM_MOVI <= movs.size(); i += TAM_MOVI) {
        movi m;
        decodificar(movs.data() + i, m);
        Registro r;
        codificar(cliente_de(m), r.data());
        conocidos.insert(r);
    }
    // Only a record a cut left part zeros is looked for among them all.
    auto salvo_ceros = [&](const uint8_t* bytes) {
        return std::any_of(conocidos.begin(), conocidos.end(), [&](const Registro& r) {
            for (size_t b = 0; b < TAM_CLIENTE; ++b)
                if (bytes[b] != 0 && bytes[b] != r[b]) return false;
            return true;
        });
    };
    for (size_t i = 0; i + TAM_CLIENTE <= dat.size(); i += TAM_CLIENTE) {
        const uint8_t* r = dat.data() + i;
        const bool ceros = std::all_of(r, r + TAM_CLIENTE, [](uint8_t b) { return b == 0; });
        if (!ceros && conocidos.count(registro(r)) == 0 && !salvo_ceros(r)) return false;
    }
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

// An empty log where there is none; an existing one is left as it is.
bool crear_historico() {
    if (pc::exists(FICHERO_HISTORICO)) return true;
    std::FILE* f = pc::fopen(FICHERO_HISTORICO, "ab");
    return f && std::fclose(f) == 0;
}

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
    cerrar(maestro_nuevo.f);
    cerrar(maestro_viejo.f);
    cerrar(movimientos.f);
    cerrar(bajas.f);
    if (pc::exists(FICHERO_HISTORICO_NUEVO)) pc::remove(FICHERO_HISTORICO_NUEVO);
    if (movido) reponer();
    fallar(ERROR_ACTUALIZAR);
}

void grabar(const maestro& r) { codificar(r, maestro_nuevo.nuevo(TAM_CLIENTE)); }

// A deleted client, as it stood, into the new log; the first opens it.
void anotar_baja(const maestro& r) {
    if (!bajas.f) {
        bajas.f = abrir(FICHERO_HISTORICO_NUEVO, "wb");
        if (!bajas.f) abortar();
        const long long largo = std::max(pc::file_size(FICHERO_HISTORICO), 0LL);
        inicio_bajas = largo - largo % static_cast<long long>(TAM_CLIENTE);
        if (fseeko(bajas.f, inicio_bajas, SEEK_SET) != 0) abortar();
    }
    codificar(r, bajas.nuevo(TAM_CLIENTE));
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

// A folder that cannot take the client files (none, or read-only, or drive K
// with no folder at all) is said for what it is; nothing when it can.
void falla_la_carpeta() {
    if (std::string problema = problema_de_la_carpeta(); !problema.empty())
        fallar(pc::utf8_to_cp437("Error: " + problema + ".").c_str());
}

// Every name of the client files must lead to a file inside drive K. One
// that leads out (a link to elsewhere) is refused before anything changes:
// the run could not write it, and would stop half way. Checked under the
// files lock (but the lock's own name, checked before it is taken): a name
// that another program's step is renaming meanwhile cannot be followed.
[[noreturn]] void fuera_de_la_unidad() {
    falla_la_carpeta();
    fallar("Error: un fichero de clientes apunta fuera de la unidad K."_cp);
}

void comprobar_rutas() {
    const char* ficheros[] = {FICHERO_MAESTRO,   FICHERO_MOVIMIENTOS,     FICHERO_TEMPORAL,
                              FICHERO_HISTORICO, FICHERO_HISTORICO_NUEVO, FICHERO_APARTADO};
    for (const char* f : ficheros)
        if (pc::host_path(f).empty()) fuera_de_la_unidad();
    // A name that holds a folder, a FIFO or a device cannot be read or
    // replaced as a file: refused, as a file that cannot be opened, before
    // any of them is renamed.
    for (const char* f : ficheros)
        if (pc::exists(f) && !pc::is_regular_file(f)) fallar(ERROR_ACTUALIZAR);
}

// Movements out of order would drop clients, and a damaged one would become
// a client: both are refused before any change, the damaged one by its
// number. The movements read here are the ones the merge applies.
void leer_movimientos() {
    movimientos.limite = largo_confirmado_movimientos();
    movimientos.f = abrir(FICHERO_MOVIMIENTOS, "rb");
    if (!movimientos.f || movimientos.limite < 0) fallar(ERROR_ACTUALIZAR);
    movi m;
    int16_t anterior = 0;
    long numero = 1;
    for (bool primero = true; const uint8_t* r = movimientos.siguiente(TAM_MOVI); primero = false, ++numero) {
        decodificar(r, m);
        if (!movimiento_valido(m)) {
            pc::printf("Error: el movimiento %ld está dañado."_cp, numero);
            getch();
            pc::exit(1);
        }
        if (!primero && m.codigo < anterior) fallar("Error: los movimientos no están ordenados."_cp);
        anterior = m.codigo;
    }
    movimientos.al_principio();
}

// What an unconfirmed append left at the end (a torn last movement, zeros:
// largo_confirmado) is cut off once the run is sure to merge; the merge
// reads only up to it.
void cortar_movimiento_roto() {
    if (pc::file_size(FICHERO_MOVIMIENTOS) != movimientos.limite &&
        !pc::truncate(FICHERO_MOVIMIENTOS, movimientos.limite))
        fallar(ERROR_ACTUALIZAR);
}

// A master out of code order, or with a code twice, would have the merge
// miss clients: a deletion veltris confirmed would find none and be
// dropped. Refused before any change, as movements out of order are.
void comprobar_maestro() {
    Lectura& lectura = maestro_viejo;
    lectura.f = abrir(FICHERO_MAESTRO, "rb");
    if (!lectura.f) fallar(ERROR_ACTUALIZAR);
    maestro r;
    int16_t anterior = 0;
    for (bool primero = true; const uint8_t* b = lectura.siguiente(TAM_CLIENTE); primero = false) {
        decodificar(b, r);
        if (!primero && r.codigo <= anterior) fallar("Error: el fichero de clientes no está ordenado."_cp);
        anterior = r.codigo;
    }
    cerrar(lectura.f);
    lectura.pos = lectura.fin = 0;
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
            anotar_baja(actual);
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
    maestro_nuevo.f = abrir(FICHERO_MAESTRO, "w+b");
    if (!maestro_nuevo.f) abortar();
    fusionar_registros();
}

void fusionar() {
    if (pc::rename(FICHERO_MAESTRO, FICHERO_TEMPORAL) != 0) fallar(ERROR_ACTUALIZAR);
    movido = true;
    if (!pc::sync_folder(FICHERO_TEMPORAL)) abortar();
    maestro_nuevo.f = abrir(FICHERO_MAESTRO, "w+b");
    maestro_viejo.f = abrir(FICHERO_TEMPORAL, "rb");
    if (!maestro_nuevo.f || !maestro_viejo.f) abortar();
    fusionar_registros();
}

// The new log: the old one's whole records before the deleted clients the
// merge wrote after them, on disk (its name is synced with the new master's).
void preparar_historico() {
    bajas.volcar();
    Bytes log;
    if (!leer_todo(FICHERO_HISTORICO, log)) abortar();
    const size_t cola = log.size() % TAM_CLIENTE;
    // The lock keeps the old log as it was at the first deletion.
    if (static_cast<long long>(log.size() - cola) != inicio_bajas) abortar();
    // A torn end (damage from outside: the log is only ever replaced whole)
    // would shift every client logged after it: it is kept in clientes.res.
    if (cola != 0) {
        if (!apartar(Bytes(log.end() - static_cast<long>(cola), log.end()))) abortar();
        log.resize(log.size() - cola);
        pc::printf("%s",
                   "Aviso: el final de clientes.log estaba dañado y se ha guardado en clientes.res."_cp);
        getch();
    }
    // An empty old log is no write at all (its data may be null).
    bool ok = (log.empty() || (fseeko(bajas.f, 0, SEEK_SET) == 0 &&
                               std::fwrite(log.data(), 1, log.size(), bajas.f) == log.size())) &&
              pc::sync_file(bajas.f);
    ok = std::fclose(bajas.f) == 0 && ok;
    bajas.f = nullptr;
    if (!ok) abortar();
}

// The new master and the new log reach the disk; deleting the movements
// then decides the merge, after which the new log takes the old one's place
// and the old master goes. A failure after the decision leaves what the next
// run finishes.
void terminar() {
    maestro_nuevo.volcar();
    if (!pc::sync_file(maestro_nuevo.f)) abortar();
    cerrar(maestro_viejo.f);
    cerrar(movimientos.f);
    bool cerrado = std::fclose(maestro_nuevo.f) == 0;
    maestro_nuevo.f = nullptr;
    if (!cerrado) abortar();
    const bool con_bajas = bajas.f != nullptr;
    if (con_bajas) preparar_historico();
    // The new names too, in one sync: the new master was made after the old
    // one moved aside, and a cut could otherwise keep the movements' removal
    // and lose it or the new log.
    if (!pc::sync_folder(FICHERO_MAESTRO)) abortar();
    if (pc::remove(FICHERO_MOVIMIENTOS) != 0) abortar();
    if (!pc::sync_folder(FICHERO_MOVIMIENTOS)) fallar(ERROR_ACTUALIZAR);
    // Both changes of names after the decision go to disk in one sync: a cut
    // between them leaves, in any mix, a state the next run finishes.
    if (con_bajas && !terminar_historico()) fallar(ERROR_ACTUALIZAR);
    // Every merge onto a master keeps a log, empty while nobody was deleted.
    if (!primera_vez && !crear_historico()) fallar(ERROR_ACTUALIZAR);
    if (pc::remove(FICHERO_TEMPORAL) != 0 || !pc::sync_folder(FICHERO_TEMPORAL)) fallar(ERROR_ACTUALIZAR);
}

} // namespace

int zunda_main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    if (pc::host_path(FICHERO_CERROJO).empty()) fuera_de_la_unidad();
    pc::FileLock cerrojo = cerrojo_clientes();
    // Not held: another program kept the files past the wait, or the lock
    // file cannot be used (the folder cannot take files, or the lock file
    // itself is wrong). Either way no step may touch the files.
    if (cerrojo.failure() == pc::LockFailure::busy)
        fallar("Error: los ficheros de clientes están ocupados."_cp);
    if (!cerrojo.held()) falla_la_carpeta();
    if (cerrojo.failure() == pc::LockFailure::error) fallar(ERROR_ACTUALIZAR);
    if (!cerrojo.held()) fallar(("Error: " + std::string(causa_cerrojo(cerrojo.failure())) + ".").c_str());
    comprobar_rutas();
    recuperar();
    // Every check that can refuse the run comes before the first change.
    const bool hay_movimientos = pc::exists(FICHERO_MOVIMIENTOS);
    if (hay_movimientos) {
        leer_movimientos();
        if (pc::exists(FICHERO_MAESTRO)) comprobar_maestro();
    }
    if (pc::exists(FICHERO_MAESTRO)) apartar_cola(FICHERO_MAESTRO);
    if (!hay_movimientos) {
        pc::printf("No hay movimientos.");
        pc::exit(0);
    }
    cortar_movimiento_roto();
    if (pc::exists(FICHERO_MAESTRO))
        fusionar();
    else
        crear_maestro();
    terminar();
    pc::exit(0);
}
