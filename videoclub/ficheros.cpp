// Client codes and movements of veltris. The master file is only ever read
// here; every confirmed change is one movement appended to clientes.mov,
// which zunda later merges into the master.
//
// Other programs may work on the same files at the same time (a second
// veltris, a zunda run by hand): every step that reads the files and then
// writes them runs under the files lock, and checks again under it what it
// saw before (the code, whether the client still exists) so that it never
// writes from a view another program has changed meanwhile.
#include "veltris.h"

#include "pc/dos.h"
#include "pc/files.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace veltris {

namespace {

// A file's bytes, as far as they can be read (none: empty).
std::vector<uint8_t> bytes_de(const char* ruta) {
    std::vector<uint8_t> datos;
    if (std::FILE* f = pc::fopen(ruta, "rb")) {
        uint8_t b[4096];
        for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) datos.insert(datos.end(), b, b + n);
        std::fclose(f);
    }
    return datos;
}

// Cuts the movement file back to `largo` bytes; when it did not exist
// (`largo` < 0) it goes.
bool recortar_movimientos(long long largo) {
    if (largo < 0) return pc::remove(FICHERO_MOVIMIENTOS) == 0 && pc::sync_folder(FICHERO_MOVIMIENTOS);
    return pc::truncate(FICHERO_MOVIMIENTOS, largo);
}

// Appends movements, on disk when it returns true; `antes` is what the file
// held before them (-1: no file), to take them back. Only confirmed records
// may stand before them: a torn last record (an append cut short by a full
// disk or a power failure, which no screen confirmed) would shift every
// record after it, and zeros an unconfirmed append left would be a damaged
// movement before them, so those are cut off first; and an append that
// fails is taken back whole. The caller holds the files lock.
bool anadir_movimientos(const std::vector<movi>& nuevos, long long& antes) {
    antes = pc::file_size(FICHERO_MOVIMIENTOS);
    if (antes > 0) {
        // What an unconfirmed append left at the end (largo_confirmado) goes
        // first: the new movements must follow the confirmed ones.
        const long long confirmado = largo_confirmado_movimientos();
        if (confirmado < 0) return false;
        if (confirmado != antes && !recortar_movimientos(antes = confirmado)) return false;
    }
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "a+b");
    if (!f) return false;
    const std::vector<uint8_t> bytes = codificar(nuevos);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && pc::sync_file(f);
    ok = std::fclose(f) == 0 && ok;
    // A file just created is only safe once its folder entry is on disk.
    ok = ok && (antes >= 0 || pc::sync_folder(FICHERO_MOVIMIENTOS));
    if (!ok) recortar_movimientos(antes);
    return ok;
}

bool anadir_movimiento(char tipo, const clientes& socio, long long& antes) {
    return anadir_movimientos({movimiento(tipo, socio)}, antes);
}

// Takes the files lock for one step. Not held, the step ends with why:
// another program kept it past the wait, or the lock file cannot be used
// (a folder or a link in its place, no right to write it), which no wait
// mends.
Grabado tomar_cerrojo(pc::FileLock& cerrojo) {
    cerrojo = cerrojo_clientes();
    if (cerrojo.held()) return Grabado::hecho;
    if (cerrojo.failure() == pc::LockFailure::busy) return Grabado::ocupados;
    fallo_cerrojo = cerrojo.failure();
    return Grabado::sin_cerrojo;
}

} // namespace

pc::LockFailure fallo_cerrojo = pc::LockFailure::none;

const pc::LockTexts AVISOS_CERROJO{
    .busy = "Ficheros ocupados !!",
    .not_a_file = "Cerrojo no es fichero",
    .no_permission = "Cerrojo sin permiso !!",
    .no_drive = "Cerrojo fuera de K !!",
    .other = "Cerrojo inservible !!",
};

std::FILE* abrir_maestro() {
    // While zunda merges, the old master is clientes.tmp and the new one is
    // being written as clientes.dat; the merge is decided when the movements
    // go. So as long as both clientes.tmp and clientes.mov are there (a merge
    // under way, or one that did not finish and that the next zunda runs
    // again), the clients are those of clientes.tmp.
    if (pc::exists(FICHERO_TEMPORAL) && pc::exists(FICHERO_MOVIMIENTOS))
        return pc::fopen(FICHERO_TEMPORAL, "rb");
    return pc::fopen(FICHERO_MAESTRO, "rb");
}

bool hay_clientes() {
    for (const char* f : {FICHERO_MAESTRO, FICHERO_TEMPORAL, FICHERO_MOVIMIENTOS})
        if (pc::exists(f)) return true;
    return false;
}

bool nuevo_codigo(int& codigo) {
    const bool hay = hay_clientes();
    if (hay) {
        // "a+b" creates the counter on first use; an empty one counts as 0.
        std::FILE* f = pc::fopen(FICHERO_CONTADOR, "a+b");
        if (!f) return false;
        std::fclose(f);
    }
    const auto contador = bytes_de(FICHERO_CONTADOR), maestro = bytes_de(FICHERO_MAESTRO),
               temporal = bytes_de(FICHERO_TEMPORAL), movimientos = bytes_de(FICHERO_MOVIMIENTOS);
    codigo = siguiente_codigo({hay, contador, maestro, temporal, movimientos});
    return true;
}

bool buscar_socio(long codigo, clientes& socio) {
    bool existe = false;
    if (std::FILE* maestro = abrir_maestro()) {
        existe = buscar_cliente(maestro, codigo, socio);
        std::fclose(maestro);
    }
    if (codigo < 1 || codigo > ULTIMO_CODIGO) return false;
    // The movements not merged yet, in the order they were recorded, as
    // zunda will apply them; a damaged one changes nobody.
    if (std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "rb")) {
        movi m;
        while (leer(f, m))
            if (m.codigo == codigo && movimiento_valido(m)) aplicar(m, existe, socio);
        std::fclose(f);
    }
    return existe;
}

Grabado consultar_socio(long codigo, clientes& socio) {
    // A folder that cannot be written holds no lock file, and nobody can
    // change the files there: they are read as they are.
    pc::FileLock cerrojo;
    if (Grabado r = tomar_cerrojo(cerrojo);
        r == Grabado::ocupados ||
        (r == Grabado::sin_cerrojo && fallo_cerrojo != pc::LockFailure::no_permission))
        return r;
    return buscar_socio(codigo, socio) ? Grabado::hecho : Grabado::no_socio;
}

Grabado abrir_alta(int& codigo) {
    pc::FileLock cerrojo;
    if (Grabado r = tomar_cerrojo(cerrojo); r != Grabado::hecho) return r;
    if (!nuevo_codigo(codigo)) return Grabado::fallido;
    return codigo > ULTIMO_CODIGO ? Grabado::sin_codigo : Grabado::hecho;
}

Grabado grabar_alta(clientes& socio) {
    std::vector<clientes> uno{socio};
    const Grabado r = grabar_altas(uno);
    socio = uno.front();
    return r;
}

Grabado grabar_altas(std::vector<clientes>& nuevos) {
    if (nuevos.empty()) return Grabado::hecho;
    pc::FileLock cerrojo;
    if (Grabado r = tomar_cerrojo(cerrojo); r != Grabado::hecho) return r;
    // The code shown when the screen opened may have been given out since
    // by another veltris: the codes are the ones due now.
    int codigo = 0;
    if (!nuevo_codigo(codigo)) return Grabado::fallido;
    if (codigo + static_cast<long>(nuevos.size()) - 1 > ULTIMO_CODIGO) return Grabado::sin_codigo;
    long long antes = 0;
    if (!anadir_movimientos(altas(nuevos, codigo), antes)) return Grabado::fallido;
    const auto ultimo = static_cast<uint16_t>(nuevos.back().codigo);
    uint8_t b[2] = {static_cast<uint8_t>(ultimo & 0xFF), static_cast<uint8_t>(ultimo >> 8)};
    if (pc::replace_file(FICHERO_CONTADOR, b, sizeof b)) return Grabado::hecho;
    // Without its counter the codes would be given out again: take the
    // movements back off the end of the file (best effort: the error is
    // reported either way).
    recortar_movimientos(antes);
    return Grabado::fallido;
}

Grabado grabar_baja(clientes& socio) {
    pc::FileLock cerrojo;
    if (Grabado r = tomar_cerrojo(cerrojo); r != Grabado::hecho) return r;
    // The client as it stands now: another veltris may have changed or
    // deleted it since it was shown.
    if (!buscar_socio(socio.codigo, socio)) return Grabado::no_socio;
    long long antes = 0;
    return anadir_movimiento('B', socio, antes) ? Grabado::hecho : Grabado::fallido;
}

Grabado grabar_cambio(clientes& socio, unsigned campos) {
    pc::FileLock cerrojo;
    if (Grabado r = tomar_cerrojo(cerrojo); r != Grabado::hecho) return r;
    // Only the retyped fields change: a change another veltris stored since
    // the client was shown keeps its other fields.
    clientes actual{};
    if (!buscar_socio(socio.codigo, actual)) return Grabado::no_socio;
    char* de[] = {socio.nombre, socio.apellidos, socio.direccion, socio.telefono};
    char* a[] = {actual.nombre, actual.apellidos, actual.direccion, actual.telefono};
    const size_t tam[] = {sizeof socio.nombre, sizeof socio.apellidos, sizeof socio.direccion,
                          sizeof socio.telefono};
    for (int i = 0; i < 4; ++i)
        if (campos & (1u << i)) std::copy(de[i], de[i] + tam[i], a[i]);
    socio = actual;
    long long antes = 0;
    return anadir_movimiento('M', socio, antes) ? Grabado::hecho : Grabado::fallido;
}

long leer_numero(const char* texto) {
    const long tope = 1000000; // far above any code, far below overflow
    while (std::isspace(static_cast<unsigned char>(*texto))) ++texto;
    bool negativo = *texto == '-';
    if (*texto == '-' || *texto == '+') ++texto;
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*texto)); ++texto)
        n = std::min(n * 10 + (*texto - '0'), tope);
    return negativo ? -n : n;
}

bool buscar_cliente(std::FILE* maestro, long codigo, clientes& socio) {
    if (codigo < 1 || codigo > ULTIMO_CODIGO) return false;
    std::rewind(maestro);
    while (leer(maestro, socio))
        if (socio.codigo == codigo) return true;
    return false;
}

} // namespace veltris
