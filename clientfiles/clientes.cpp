// The client and movement records, byte for byte, and what a movement does
// to the client of its code.
#include "clientes.h"

#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Field offsets of the two layouts.
constexpr size_t C_CODIGO = 0, C_NOMBRE = 2, C_APELLIDOS = 13, C_DIRECCION = 34, C_TELEFONO = 55;
// Each text field here is one byte narrower than in a client (a name 10 bytes against 11, surnames
// 20 against 21), so the two layouts can't be copied as one block.
constexpr size_t M_TIPO = 0, M_CODIGO = 1, M_NOMBRE = 3, M_APELLIDOS = 13, M_DIRECCION = 33, M_TELEFONO = 53;

// Low byte first whatever the host's order; going through unsigned keeps the shift free of the
// sign, so -2 becomes FE FF.
void poner16(uint8_t* p, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t tomar16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// The array's own size decides how many bytes go, NULs included, so bytes after a text's end
// survive a round trip.
template <size_t N> void poner(uint8_t* p, const char (&campo)[N]) { std::memcpy(p, campo, N); }
template <size_t N> void tomar(const uint8_t* p, char (&campo)[N]) { std::memcpy(campo, p, N); }

// Copies a text up to its NUL (never past either field) and pads with zeros.
template <size_t A, size_t B> void copiar_texto(char (&a)[A], const char (&b)[B]) {
    std::memset(a, 0, A);
    // From a movement's 10-byte name to a client's 11, the loop stops at 10 at the latest and
    // leaves the last byte zero, so the client's text is terminated even when the movement's
    // isn't.
    for (size_t i = 0; i < A && i < B && b[i] != '\0'; ++i) a[i] = b[i];
}

} // namespace

// `b` must have room for TAM_CLIENTE bytes. Writing field by field keeps any padding of the struct
// out of the record.
void codificar(const clientes& c, uint8_t* b) {
    poner16(b + C_CODIGO, c.codigo);
    poner(b + C_NOMBRE, c.nombre);
    poner(b + C_APELLIDOS, c.apellidos);
    poner(b + C_DIRECCION, c.direccion);
    poner(b + C_TELEFONO, c.telefono);
}

void decodificar(const uint8_t* b, clientes& c) {
    c.codigo = tomar16(b + C_CODIGO);
    tomar(b + C_NOMBRE, c.nombre);
    tomar(b + C_APELLIDOS, c.apellidos);
    tomar(b + C_DIRECCION, c.direccion);
    tomar(b + C_TELEFONO, c.telefono);
}

void codificar(const movi& m, uint8_t* b) {
    b[M_TIPO] = static_cast<uint8_t>(m.tipo);
    poner16(b + M_CODIGO, m.codigo);
    poner(b + M_NOMBRE, m.nombre);
    poner(b + M_APELLIDOS, m.apellidos);
    poner(b + M_DIRECCION, m.direccion);
    poner(b + M_TELEFONO, m.telefono);
}

namespace {

// `Tam` must be the size that codificar writes for `Registro`, as it sets both the buffer's length
// and each record's place.
template <class Registro, size_t Tam> std::vector<uint8_t> codificar_todos(const std::vector<Registro>& v) {
    std::vector<uint8_t> b(v.size() * Tam);
    for (size_t i = 0; i < v.size(); ++i) codificar(v[i], b.data() + i * Tam);
    return b;
}

} // namespace

std::vector<uint8_t> codificar(const std::vector<clientes>& v) {
    return codificar_todos<clientes, TAM_CLIENTE>(v);
}

std::vector<uint8_t> codificar(const std::vector<movi>& v) { return codificar_todos<movi, TAM_MOVI>(v); }

void decodificar(const uint8_t* b, movi& m) {
    m.tipo = static_cast<char>(b[M_TIPO]);
    m.codigo = tomar16(b + M_CODIGO);
    tomar(b + M_NOMBRE, m.nombre);
    tomar(b + M_APELLIDOS, m.apellidos);
    tomar(b + M_DIRECCION, m.direccion);
    tomar(b + M_TELEFONO, m.telefono);
}

// False at the end of the file, on a read error and on a short last record alike; `c` is then left
// as it was.
bool leer(std::FILE* f, clientes& c) {
    uint8_t b[TAM_CLIENTE];
    if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
    decodificar(b, c);
    return true;
}

bool leer(std::FILE* f, movi& m) {
    uint8_t b[TAM_MOVI];
    if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
    decodificar(b, m);
    return true;
}

// True means that the stream took the whole record; it may still be in the stream's buffer until a
// flush or close.
bool escribir(std::FILE* f, const clientes& c) {
    uint8_t b[TAM_CLIENTE];
    codificar(c, b);
    return std::fwrite(b, 1, sizeof b, f) == sizeof b;
}

bool escribir(std::FILE* f, const movi& m) {
    uint8_t b[TAM_MOVI];
    codificar(m, b);
    return std::fwrite(b, 1, sizeof b, f) == sizeof b;
}

// Drops a partial record at the end, then whole records of type 0 back to the last typed one. With
// 63-byte records, 200 bytes give 189, and 126 if the third record's type is 0. A type 0 before a
// typed record stays.
size_t largo_confirmado(std::span<const uint8_t> b) {
    size_t largo = b.size() - b.size() % TAM_MOVI;
    while (largo > 0 && b[largo - TAM_MOVI + M_TIPO] == 0) largo -= TAM_MOVI;
    return largo;
}

// The rule of largo_confirmado applied to the file on disk. 0 means that no record is confirmed,
// -1 that the file couldn't be measured, opened or read.
long long largo_confirmado_movimientos() {
    const long long tam = pc::file_size(FICHERO_MOVIMIENTOS);
    if (tam < 0) return -1;
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "rb");
    if (!f) return -1;
    const auto registro = static_cast<long long>(TAM_MOVI);
    long long largo = tam - tam % registro;
    // Only the end is read: the records before the last typed one are whole.
    for (; largo > 0; largo -= registro) {
        int tipo =
            std::fseek(f, static_cast<long>(largo - registro + M_TIPO), SEEK_SET) == 0 ? std::fgetc(f) : EOF;
        // A failed seek or read must not pass for a length, since a caller would take it as the
        // end of the good records. A type byte of 0xFF isn't confused with EOF, because fgetc
        // returns it as 255.
        if (tipo == EOF) {
            largo = -1;
            break;
        }
        if (tipo != 0) break;
    }
    std::fclose(f);
    return largo;
}

// The sizes are the movement's, so the last byte of each client field is left behind, and a text
// that fills the field has no NUL. Read such fields by width, as cliente_de does.
movi movimiento(char tipo, const clientes& c) {
    movi m{};
    m.tipo = tipo;
    m.codigo = c.codigo;
    std::memcpy(m.nombre, c.nombre, sizeof m.nombre);
    std::memcpy(m.apellidos, c.apellidos, sizeof m.apellidos);
    std::memcpy(m.direccion, c.direccion, sizeof m.direccion);
    std::memcpy(m.telefono, c.telefono, sizeof m.telefono);
    return m;
}

clientes cliente_de(const movi& m) {
    clientes c{};
    c.codigo = m.codigo;
    copiar_texto(c.nombre, m.nombre);
    copiar_texto(c.apellidos, m.apellidos);
    copiar_texto(c.direccion, m.direccion);
    copiar_texto(c.telefono, m.telefono);
    return c;
}

// The type need only be non-zero, because aplicar takes unknown letters as changes.
bool movimiento_valido(const movi& m) { return m.tipo != '\0' && m.codigo >= 1 && m.codigo <= ULTIMO_CODIGO; }

// `existe` and `cliente` carry the state from one movement of a code to the next: from no client,
// A, M, B give alta, cambio, baja. A refused movement alters neither.
Efecto aplicar(const movi& m, bool& existe, clientes& cliente) {
    switch (m.tipo) {
    case 'A':
        if (existe) return Efecto::duplicado;
        cliente = cliente_de(m);
        existe = true;
        return Efecto::alta;
    case 'B':
        if (!existe) return Efecto::no_existe;
        // `cliente` keeps the deleted client's data; only `existe` says that it's gone.
        existe = false;
        return Efecto::baja;
    default: // any other type is a change
        if (!existe) return Efecto::no_existe;
        // A change replaces the whole record, so a field empty in the movement becomes empty in
        // the client.
        cliente = cliente_de(m);
        return Efecto::cambio;
    }
}

pc::FileLock cerrojo_clientes() { return pc::lock_files(FICHERO_CERROJO, ESPERA_CERROJO_MS); }

namespace {

std::string por_que(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "sin permiso";
    case EROFS:
        return "disco de sólo lectura";
    case ENOSPC:
        return "no queda sitio en el disco";
    case ENOENT:
        return "no existe";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    default:
        return std::strerror(error);
    }
}

} // namespace

// An empty result means no trouble. The drive's case comes first, since there even ENOENT is about
// creating the folder.
std::string problema_de_la_carpeta() {
    auto problema = pc::folder_trouble("k:\\files");
    if (!problema) return "";
    const std::string& carpeta = problema->host_folder;
    if (problema->drive)
        return "no se puede crear la carpeta de la unidad K, " + carpeta + " (" + por_que(problema->error) +
               ")";
    if (problema->error == ENOENT) return "la carpeta " + carpeta + " no existe";
    if (problema->error == ENOTDIR) return "la ruta " + carpeta + " no es una carpeta";
    return "no se puede escribir en la carpeta " + carpeta + " (" + por_que(problema->error) + ")";
}

const char* causa_cerrojo(pc::LockFailure fallo) {
    static constexpr pc::LockTexts causas{
        .not_a_file = "clientes.lck no es un fichero",
        .no_permission = "no hay permiso para escribir clientes.lck",
        .no_drive = "clientes.lck queda fuera de la unidad K",
        .other = "no se puede usar clientes.lck",
    };
    return causas.text(fallo);
}

namespace {

// The highest client code in a file of these records (whole ones only); a
// value past the last code is damage, not a client.
template <size_t Tam, size_t Codigo> int16_t mayor_codigo(std::span<const uint8_t> b) {
    // Starting at 0 makes negative codes and an empty file count as no client.
    int16_t mayor = 0;
    for (size_t i = 0; i + Tam <= b.size(); i += Tam)
        if (const int16_t c = tomar16(b.data() + i + Codigo); c <= ULTIMO_CODIGO) mayor = std::max(mayor, c);
    return mayor;
}

} // namespace

// With the counter at 12, the master's highest code 15 and the movements' 17, the result is 18.
// After the last code it is ULTIMO_CODIGO + 1, which the caller must check for.
int siguiente_codigo(const CodigosDados& d) {
    if (!d.hay_clientes) return 1;
    // An empty or short counter counts as 0, and so does one past the last
    // code, which is damage as such a code in the files is: it would close
    // "Altas" for good. The files say where codes stand.
    int16_t ultimo = d.contador.size() >= 2 ? tomar16(d.contador.data()) : int16_t{0};
    if (ultimo > ULTIMO_CODIGO) ultimo = 0;
    return std::max({ultimo, mayor_codigo<TAM_CLIENTE, C_CODIGO>(d.maestro),
                     mayor_codigo<TAM_CLIENTE, C_CODIGO>(d.temporal),
                     mayor_codigo<TAM_MOVI, M_CODIGO>(d.movimientos)}) +
           1;
}

// Numbers the clients in place: `primero` 18 and three clients give 18, 19 and 20. The caller must
// see that the last one fits within ULTIMO_CODIGO, as nothing here checks it.
std::vector<movi> altas(std::vector<clientes>& nuevos, int primero) {
    std::vector<movi> v;
    for (clientes& socio : nuevos) {
        socio.codigo = static_cast<int16_t>(primero++);
        v.push_back(movimiento('A', socio));
    }
    return v;
}
