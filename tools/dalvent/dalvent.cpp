// The commands of dalvent. See dalvent.h. Start reading at copia() and
// restaurar(); the exports and imports follow, each reusing the code of the
// program whose files it handles (veltris's for the clients, lexaro's for
// the dictionary).
#include "dalvent.h"

#include "almacen.h"
#include "clientes.h"
#include "exportar.h"
#include "ficheros.h"
#include "importar.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "unidad.h"
#include "veltris.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace pc;

namespace dalvent {

namespace {

// Inputs larger than this are no file of drive K (a whole client file is
// 2 MB): they are refused before they fill the memory.
constexpr size_t MAXIMO_ENTRADA = size_t{256} << 20;

// ---- Saying things ----

// One line "dalvent: TEXT" on standard error; `cp437` is the program's text.
void decir(const std::string& cp437) { std::fprintf(stderr, "dalvent: %s\n", cp437_to_utf8(cp437).c_str()); }

// A line of what was done on standard output.
void informar(const std::string& cp437) { std::printf("%s\n", cp437_to_utf8(cp437).c_str()); }

int fallo(const std::string& cp437) {
    decir(cp437);
    return 1;
}

// A host path or name, as the program's text.
std::string cp(const std::string& utf8) { return utf8_to_cp437(utf8); }

// A file's bytes as the checks and the exports take them.
std::span<const uint8_t> bytes_de(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ---- Host files (the zips, CSV and word lists named on the command line) ----

// A whole regular file. Opened without waiting (a FIFO would block the
// open) and refused unless it is a regular file; `error` says why not
// (without the file's name).
std::optional<std::string> leer_fichero(const std::string& ruta, std::string& error) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "no se puede abrir (" + cp(std::strerror(errno)) + ")";
        return std::nullopt;
    }
    struct stat st {};
    std::string datos;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = "no es un fichero normal"_cp;
        ok = false;
    } else if (ok && static_cast<unsigned long long>(st.st_size) > MAXIMO_ENTRADA) {
        error = "es demasiado grande"_cp;
        ok = false;
    } else if (ok) {
        datos.resize(static_cast<size_t>(st.st_size));
        size_t hecho = 0;
        for (ssize_t n;
             hecho < datos.size() && (n = ::read(fd, datos.data() + hecho, datos.size() - hecho)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            hecho += static_cast<size_t>(n);
        }
        ok = hecho == datos.size();
        if (!ok) error = "no se puede leer";
    } else {
        error = "no se puede leer";
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return datos;
}

// All of standard input (a pipe, a terminal or a file).
std::optional<std::string> leer_entrada(std::string& error) {
    std::string datos;
    char bloque[1 << 16];
    for (ssize_t n; (n = ::read(0, bloque, sizeof bloque)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || datos.size() + static_cast<size_t>(n) > MAXIMO_ENTRADA) {
            error = n < 0 ? "no se puede leer la entrada estándar"_cp : "la entrada es demasiado grande"_cp;
            return std::nullopt;
        }
        datos.append(bloque, static_cast<size_t>(n));
    }
    return datos;
}

// Writes a whole file so that its name never holds part of it: a new file
// beside it, on disk, then renamed over it (with `sin_pisar`, linked under
// the name instead, refused when the name exists). Only a regular file is
// written over.
bool escribir_fichero(const std::string& ruta, std::string_view datos, bool sin_pisar, std::string& error) {
    std::error_code ec;
    const fs::file_status antes = fs::status(ruta, ec);
    if (fs::exists(antes) && (sin_pisar || !fs::is_regular_file(antes))) {
        error = cp(ruta) + (sin_pisar ? ": ya existe" : ": no es un fichero normal"_cp);
        return false;
    }
    const fs::path destino(ruta);
    const fs::path carpeta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    std::string temporal = (carpeta / ("." + destino.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
    bool ok = fd >= 0;
    int causa = errno;
    if (ok) {
        // The rights of a new file (mkostemp makes it for its owner alone).
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        (void)::fchmod(fd, 0666 & ~mascara);
        for (size_t hecho = 0; ok && hecho < datos.size();) {
            const ssize_t n = ::write(fd, datos.data() + hecho, datos.size() - hecho);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) hecho += static_cast<size_t>(n);
        }
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (ok && sin_pisar)
            ok = ::link(temporal.c_str(), ruta.c_str()) == 0;
        else if (ok)
            ok = ::rename(temporal.c_str(), ruta.c_str()) == 0;
        causa = errno;
        if (!ok || sin_pisar) ::unlink(temporal.c_str());
    }
    if (!ok) {
        error = cp(ruta) + ": no se puede escribir (" + cp(std::strerror(causa)) + ")";
        return false;
    }
    if (const int dir = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Writes an export: to standard output when no file is named.
int entregar(const std::string& destino, std::string_view datos) {
    if (destino.empty() || destino == "-") {
        const bool ok =
            std::fwrite(datos.data(), 1, datos.size(), stdout) == datos.size() && std::fflush(stdout) == 0;
        return ok ? 0 : fallo("no se puede escribir en la salida estándar"_cp);
    }
    std::string error;
    return escribir_fichero(destino, datos, false, error) ? 0 : fallo(error);
}

// ---- The locks ----

// What a command says when another program holds the client files.
const char* const OCUPADOS = "los ficheros de clientes están ocupados por otro programa"_cp;

// Takes the client files' lock: null when held, else why not (another
// program holds it, or the lock file cannot be used), and nothing may be
// touched then.
const char* sin_cerrojo_de_clientes(FileLock& cerrojo) {
    cerrojo = cerrojo_clientes();
    if (cerrojo.held()) return nullptr;
    return cerrojo.failure() == pc::LockFailure::busy ? OCUPADOS : causa_cerrojo(cerrojo.failure());
}

// Takes lexaro's lock for the rest of the run: null when held, else why not.
const char* sin_cerrojo_del_diccionario() {
    static constexpr pc::LockTexts causas{
        .busy = "el diccionario ya está abierto en otro programa"_cp,
        .not_a_file = "lexaro.lck no es un fichero",
        .no_permission = "no hay permiso para escribir lexaro.lck",
        .no_drive = "lexaro.lck queda fuera de la unidad K",
        .other = "no se puede usar lexaro.lck",
    };
    const pc::LockFailure fallo = diccionario::tomar_cerrojo();
    return fallo == pc::LockFailure::none ? nullptr : causas.text(fallo);
}

// The files folder, where the lock files live; a new drive has one.
void crear_carpeta_files() {
    std::error_code ec;
    fs::create_directories(pc::host_path("k:\\files"), ec);
}

// ---- The drive's files ----

struct Fichero {
    std::string nombre; // relative to the drive, '/' between folders
    std::string datos;
    std::time_t fecha = 0;
};

std::string carpeta_k() { return pc::host_path("k:"); }

// Every file of drive K in name order, as the page's download has them. A
// hidden name (a copy a save cut short left) is none of the drive's files;
// anything that is not a regular file or folder stops it.
bool leer_unidad(std::vector<Fichero>& ficheros, std::string& error) {
    const fs::path raiz = carpeta_k();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(raiz, ec), fin; !ec && it != fin; it.increment(ec)) {
        const fs::path& ruta = it->path();
        if (ruta.filename().string().starts_with(".")) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) continue;
        Fichero f;
        f.nombre = ruta.lexically_relative(raiz).generic_string();
        auto datos = leer_fichero(ruta.string(), error);
        if (!datos) {
            error = "k:/" + cp(f.nombre) + ": " + error;
            return false;
        }
        f.datos = std::move(*datos);
        struct stat st {};
        if (::stat(ruta.c_str(), &st) == 0) f.fecha = st.st_mtime;
        ficheros.push_back(std::move(f));
    }
    if (ec) {
        error = "no se puede leer la unidad K (" + cp(ec.message()) + ")";
        return false;
    }
    std::sort(ficheros.begin(), ficheros.end(),
              [](const Fichero& a, const Fichero& b) { return a.nombre < b.nombre; });
    return true;
}

// ---- Zips (libzip), laid out as the page's download: the files stored as
// they are, under their names on the drive ----

struct Zip {
    zip_t* z = nullptr;
    ~Zip() {
        if (z) zip_discard(z);
    }
};

std::optional<std::string> hacer_zip(const std::vector<Fichero>& ficheros, std::string& error) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* fuente = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!fuente) {
        error = "no hay memoria para la copia";
        return std::nullopt;
    }
    zip_source_keep(fuente);
    Zip zip{zip_open_from_source(fuente, ZIP_TRUNCATE, &ze)};
    bool ok = zip.z != nullptr;
    for (const Fichero& f : ficheros) {
        if (!ok) break;
        zip_source_t* s = zip_source_buffer(zip.z, f.datos.data(), f.datos.size(), 0);
        const zip_int64_t i = s ? zip_file_add(zip.z, f.nombre.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0 && s) zip_source_free(s);
        ok = i >= 0 && zip_set_file_compression(zip.z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0) == 0 &&
             zip_file_set_mtime(zip.z, static_cast<zip_uint64_t>(i), f.fecha, 0) == 0 &&
             zip_file_set_external_attributes(zip.z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                              static_cast<zip_uint32_t>(0100644) << 16) == 0;
    }
    ok = ok && zip_close(zip.z) == 0;
    if (ok) zip.z = nullptr;
    std::string bytes;
    zip_stat_t st;
    ok = ok && zip_source_stat(fuente, &st) == 0 && zip_source_open(fuente) == 0;
    if (ok) {
        bytes.resize(st.size);
        ok = zip_source_read(fuente, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
        zip_source_close(fuente);
    }
    zip_source_free(fuente);
    if (!ok) {
        error = "no se puede hacer la copia";
        return std::nullopt;
    }
    return bytes;
}

// The files of a zip; `error` says why not (a damaged zip, an entry that
// cannot be read back whole).
bool leer_zip(const std::string& bytes, std::vector<Fichero>& ficheros, std::string& error) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* fuente = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (!fuente) {
        error = "no hay memoria para leer el zip";
        return false;
    }
    Zip zip{zip_open_from_source(fuente, ZIP_RDONLY | ZIP_CHECKCONS, &ze)};
    if (!zip.z) {
        zip_source_free(fuente);
        error = zip_error_code_zip(&ze) == ZIP_ER_NOZIP ? "no es un fichero zip · not a zip file"_cp
                                                        : "zip dañado · damaged zip"_cp;
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(zip.z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(zip.z, indice, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error = "zip dañado · damaged zip"_cp;
            return false;
        }
        const std::string nombre = st.name;
        if (nombre.ends_with("/")) continue;
        if (st.size > MAXIMO_ENTRADA) {
            error = cp(nombre) + ": es demasiado grande"_cp;
            return false;
        }
        Fichero f{nombre, std::string(st.size, '\0'), (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0};
        zip_file_t* e = zip_fopen_index(zip.z, indice, 0);
        bool ok = e != nullptr;
        if (ok) {
            ok = zip_fread(e, f.datos.data(), st.size) == static_cast<zip_int64_t>(st.size);
            char mas;
            ok = ok && zip_fread(e, &mas, 1) == 0; // and its CRC checked at the end
            ok = zip_fclose(e) == 0 && ok;
        }
        if (!ok) {
            error = cp(nombre) + ": zip dañado · damaged zip"_cp;
            return false;
        }
        ficheros.push_back(std::move(f));
    }
    return true;
}

// ---- Names from the clock ----

std::string fecha_de_hoy() {
    const std::time_t ahora = pc::time();
    std::tm t{};
    localtime_r(&ahora, &t);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d-%H%M%S", &t);
    return b;
}

// A backup of the whole drive, under both locks (held by the caller).
int hacer_copia(const std::string& destino, bool sin_pisar) {
    std::vector<Fichero> ficheros;
    std::string error;
    if (!leer_unidad(ficheros, error)) return fallo(error);
    auto zip = hacer_zip(ficheros, error);
    if (!zip || !escribir_fichero(destino, *zip, sin_pisar, error)) return fallo(error);
    std::printf("%s\n", destino.c_str());
    return 0;
}

// Both locks, the clients' first as a restore or a backup needs them.
bool tomar_ambos(FileLock& clientes) {
    crear_carpeta_files();
    const char* ocupado = sin_cerrojo_de_clientes(clientes);
    if (!ocupado) ocupado = sin_cerrojo_del_diccionario();
    if (ocupado) decir(ocupado);
    return ocupado == nullptr;
}

} // namespace

int copia(const std::string& destino) {
    FileLock clientes;
    if (!tomar_ambos(clientes)) return 1;
    if (destino.empty()) return hacer_copia("unidad-k-" + fecha_de_hoy() + ".zip", true);
    return hacer_copia(destino, false);
}

int restaurar(const std::string& ruta) {
    std::string error;
    auto bytes = leer_fichero(ruta, error);
    if (!bytes) return fallo(cp(ruta) + ": " + error);
    std::vector<Fichero> ficheros;
    if (!leer_zip(*bytes, ficheros, error)) return fallo(cp(ruta) + ": " + error);
    if (ficheros.empty()) return fallo(cp(ruta) + ": nada que restaurar · nothing to restore"_cp);

    // Every file checked as the page checks it, before anything changes.
    std::map<std::string, const Fichero*> por_lugar;
    for (const Fichero& f : ficheros) {
        const auto lugar = unidad::lugar_de(f.nombre);
        std::optional<std::string> motivo;
        if (!lugar)
            motivo = "no es un fichero de los programas · not a file of the programs";
        else if (por_lugar.count(*lugar))
            motivo = "está dos veces en el zip · twice in the zip";
        else
            motivo = unidad::motivo_rechazo(*lugar, bytes_de(f.datos));
        if (motivo) return fallo("no se ha restaurado nada: " + cp(f.nombre) + ": " + cp(*motivo));
        por_lugar[*lugar] = &f;
    }

    FileLock clientes;
    if (!tomar_ambos(clientes)) return 1;
    if (hacer_copia("unidad-k-antes-" + fecha_de_hoy() + ".zip", true) != 0)
        return fallo("no se ha restaurado nada: no se puede guardar lo que había"_cp);

    // The files of a program the zip holds become the zip's: those it lacks
    // go (they belong to the drive it replaces), and the rest of the drive
    // stays as it is. The lock files stay: their locks are held on them.
    std::array<bool, 2> toca{};
    for (const auto& [lugar, f] : por_lugar)
        if (!unidad::es_cerrojo(lugar)) toca[static_cast<size_t>(unidad::cerrojo_de(lugar))] = true;
    std::vector<std::string> hechos;
    for (std::string_view lugar : unidad::lugares()) {
        if (unidad::es_cerrojo(lugar) || !toca[static_cast<size_t>(unidad::cerrojo_de(lugar))]) continue;
        std::string dos = "k:\\" + std::string(lugar);
        std::replace(dos.begin(), dos.end(), '/', '\\');
        const auto f = por_lugar.find(std::string(lugar));
        bool ok = true;
        if (f != por_lugar.end())
            ok = pc::replace_file(dos.c_str(), f->second->datos.data(), f->second->datos.size());
        else if (pc::exists(dos.c_str()))
            ok = pc::remove(dos.c_str()) == 0 && pc::sync_folder(dos.c_str());
        else
            continue;
        if (!ok)
            return fallo("no se puede escribir k:/" + std::string(lugar) +
                         "; lo que había está en la copia de antes"_cp);
        hechos.emplace_back(lugar);
    }
    for (const std::string& h : hechos) std::printf("%s\n", h.c_str());
    return 0;
}

// ---- Clients ----

namespace {

// A whole stream's bytes (and the stream closed); false when a read failed.
bool leer_todo(std::FILE* f, std::string& datos) {
    char bloque[1 << 16];
    for (size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) datos.append(bloque, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A client file on drive K that is not a regular file would stop a read
// (a FIFO blocks it): it is refused before anything is read.
bool ficheros_normales(std::initializer_list<const char*> rutas, std::string& error) {
    for (const char* ruta : rutas) {
        std::error_code ec;
        const fs::file_status st = fs::status(pc::host_path(ruta), ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            error = std::string(ruta) + ": no es un fichero normal"_cp;
            return false;
        }
    }
    return true;
}

} // namespace

int exportar_clientes(const std::string& destino) {
    FileLock cerrojo;
    crear_carpeta_files();
    if (const char* por_que = sin_cerrojo_de_clientes(cerrojo)) return fallo(por_que);
    std::string error;
    if (!ficheros_normales({FICHERO_MAESTRO, FICHERO_TEMPORAL, FICHERO_MOVIMIENTOS}, error))
        return fallo(error);

    // The master as veltris reads it (the previous one while a merge is
    // under way), and the movements not merged yet.
    std::string maestro, movimientos;
    std::FILE* f = veltris::abrir_maestro();
    if (f && !leer_todo(f, maestro)) return fallo("no se puede leer el fichero de clientes"_cp);
    f = pc::fopen(FICHERO_MOVIMIENTOS, "rb");
    if (f && !leer_todo(f, movimientos)) return fallo("no se pueden leer los movimientos de clientes"_cp);
    cerrojo.release();
    return entregar(destino, exportar::clientes_csv(bytes_de(maestro), bytes_de(movimientos)));
}

int importar_clientes(const std::string& ruta) {
    std::string error;
    auto texto_csv = leer_fichero(ruta, error);
    if (!texto_csv) return fallo(cp(ruta) + ": " + error);
    std::vector<clientes> nuevos;
    std::vector<std::string> errores;
    if (!importar::clientes_de_csv(*texto_csv, nuevos, errores))
        return fallo(cp(ruta) + ": " + errores.front() + "; no se ha importado nada"_cp);
    if (!errores.empty()) {
        for (const std::string& e : errores) decir(cp(ruta) + ": " + e);
        return fallo("no se ha importado nada"_cp);
    }
    if (nuevos.empty()) return fallo(cp(ruta) + ": no hay clientes que importar"_cp);

    crear_carpeta_files();
    switch (veltris::grabar_altas(nuevos)) {
    case veltris::Grabado::hecho:
        break;
    case veltris::Grabado::ocupados:
        return fallo(OCUPADOS);
    case veltris::Grabado::sin_codigo:
        return fallo("no quedan códigos para tantos clientes; no se ha importado nada"_cp);
    case veltris::Grabado::sin_cerrojo:
        return fallo(causa_cerrojo(veltris::fallo_cerrojo) + std::string("; no se ha importado nada"_cp));
    default:
        return fallo("no se pueden grabar los movimientos; no se ha importado nada"_cp);
    }
    if (nuevos.size() == 1)
        informar("1 cliente: código "_cp + std::to_string(nuevos.front().codigo));
    else
        informar(std::to_string(nuevos.size()) + " clientes: códigos "_cp +
                 std::to_string(nuevos.front().codigo) + " a " + std::to_string(nuevos.back().codigo));
    return 0;
}

// ---- Words ----

namespace {

// The dictionary in a store of its own, under lexaro's lock (held by the
// caller). A file there that is no dictionary is never read nor written.
bool cargar_diccionario(diccionario::letra1*& dic, std::string& error) {
    if (!ficheros_normales({diccionario::RUTA_DICCIONARIO}, error)) return false;
    dic = diccionario::inicializar();
    std::FILE* f = pc::fopen(diccionario::RUTA_DICCIONARIO, "rb");
    if (!f) {
        if (!pc::exists(diccionario::RUTA_DICCIONARIO)) return true;
        error = "no se puede leer el diccionario";
        return false;
    }
    // Its header first, on a stream of its own: the load sets up its stream
    // before any read.
    uint8_t cabecera[25];
    const size_t n = std::fread(cabecera, 1, sizeof cabecera, f);
    std::fclose(f);
    if (!unidad::es_diccionario(std::span(cabecera, n))) {
        error = "k:\\files\\lexaro.bsd no es un diccionario"_cp;
        return false;
    }
    f = pc::fopen(diccionario::RUTA_DICCIONARIO, "rb");
    if (f) std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    const bool ok = f && diccionario::leer_diccionario(dic, f);
    if (!ok) error = "no se puede leer el diccionario";
    if (!f) return false;
    std::fclose(f);
    return ok;
}

} // namespace

int exportar_palabras(const std::string& destino) {
    if (const char* por_que = sin_cerrojo_del_diccionario()) return fallo(por_que);
    diccionario::letra1* dic = nullptr;
    std::string error;
    if (!cargar_diccionario(dic, error)) return fallo(error);
    return entregar(destino, exportar::palabras(dic));
}

int importar_palabras(const std::string& origen) {
    std::string error;
    auto texto = origen == "-" ? leer_entrada(error) : leer_fichero(origen, error);
    if (!texto) return fallo(origen == "-" ? error : cp(origen) + ": " + error);
    if (const char* por_que = sin_cerrojo_del_diccionario()) return fallo(por_que);
    diccionario::letra1* dic = nullptr;
    if (!cargar_diccionario(dic, error)) return fallo(error + "; no se ha importado nada"_cp);

    const std::string nombre = origen == "-" ? std::string("entrada"_cp) : cp(origen);
    std::vector<std::string> errores;
    const size_t anadidas = importar::palabras(dic, *texto, nombre, errores);
    if (!errores.empty()) {
        for (const std::string& e : errores) decir(e);
        return fallo("no se ha importado nada"_cp);
    }
    if (anadidas == 0) return fallo(nombre + ": no hay palabras que importar"_cp);
    if (!diccionario::grabar_diccionario(dic))
        return fallo("no se puede guardar el diccionario; no se ha importado nada"_cp);
    informar(std::to_string(anadidas) + " palabras añadidas"_cp);
    return 0;
}

int donde() {
    const std::string k = carpeta_k();
    if (k.empty()) return fallo("la unidad K no tiene carpeta"_cp);
    std::error_code ec;
    std::printf("%s\n", fs::absolute(k, ec).lexically_normal().string().c_str());
    return 0;
}

} // namespace dalvent
