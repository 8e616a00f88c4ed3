// The client files shared by veltris, zunda and ordena: the two record
// layouts with their byte-exact encoding, the fixed file names, the range of
// client codes, what a movement does to a client, and the lock the programs
// share the files under.
//
// Records are byte-packed, little-endian, texts NUL-terminated inside their
// field with zeros after the NUL. They are always read and written field by
// field through the functions below, never as a block of memory.
#pragma once

#include "pc/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// The client record (66 bytes in a file). zunda calls it `maestro`.
struct clientes {
    int16_t codigo; // 1 to ULTIMO_CODIGO; 0 marks a cleared record
    char nombre[11];
    char apellidos[21];
    char direccion[21];
    char telefono[11];
};
using maestro = clientes;

// The movement record (63 bytes): one confirmed addition, deletion or change.
struct movi {
    char tipo; // 'A' addition, 'B' deletion, 'M' change
    int16_t codigo;
    char nombre[10]; // the first 10, 20, 20 and 10 bytes of the client's texts
    char apellidos[20];
    char direccion[20];
    char telefono[10];
};

constexpr size_t TAM_CLIENTE = 66;
constexpr size_t TAM_MOVI = 63;

constexpr const char* FICHERO_MAESTRO = "k:\\files\\clientes.dat";
constexpr const char* FICHERO_MOVIMIENTOS = "k:\\files\\clientes.mov";
constexpr const char* FICHERO_CONTADOR = "k:\\files\\clientes.cdg";
constexpr const char* FICHERO_TEMPORAL = "k:\\files\\clientes.tmp";
constexpr const char* FICHERO_HISTORICO = "k:\\files\\clientes.log";
// The whole new log while a merge that deleted clients ends: it takes the
// log's place once the merge is decided, and is gone after.
constexpr const char* FICHERO_HISTORICO_NUEVO = "k:\\files\\clientes.lgn";
// Bytes zunda could not take as records (the torn end of a damaged client
// file), kept here, appended, never deleted.
constexpr const char* FICHERO_APARTADO = "k:\\files\\clientes.res";

// Byte layout of one record; `bytes` holds TAM_CLIENTE or TAM_MOVI bytes.
void codificar(const clientes& c, uint8_t* bytes);
void decodificar(const uint8_t* bytes, clientes& c);
void codificar(const movi& m, uint8_t* bytes);
void decodificar(const uint8_t* bytes, movi& m);
// The bytes of a file holding these records, one after the other.
std::vector<uint8_t> codificar(const std::vector<clientes>& v);
std::vector<uint8_t> codificar(const std::vector<movi>& v);

// One whole record from or to a stream. A read that meets the end of the
// file (or a short last record) yields false.
bool leer(std::FILE* f, clientes& c);
bool leer(std::FILE* f, movi& m);
bool escribir(std::FILE* f, const clientes& c);
bool escribir(std::FILE* f, const movi& m);

// How much of the movement file can hold movements that were confirmed:
// whole records, and none past the last one whose type byte is not NUL.
// What an append stopped by a power cut leaves after them (a record cut
// short, or room the disk gave the file that reads as zeros) was never
// confirmed: veltris writes no movement of type NUL and confirms one only
// once it is whole on disk. The programs cut it off before they append,
// sort or merge. A NUL movement with another after it is damage, not this.
size_t largo_confirmado(std::span<const uint8_t> movimientos);
// The same for clientes.mov itself, read from its end; -1 when there is no
// such file or it cannot be read.
long long largo_confirmado_movimientos();

// The movement that carries client c: its code and the first bytes of its texts.
movi movimiento(char tipo, const clientes& c);
// The client a movement carries: each text copied up to its NUL, zero padded.
clientes cliente_de(const movi& m);

// A text field as a string: up to its NUL, never past the field.
template <size_t N> std::string texto(const char (&campo)[N]) {
    size_t n = 0;
    while (n < N && campo[n] != '\0') ++n;
    return std::string(campo, n);
}

// ---- Codes ----

// The last client code; codes run from 1 to ULTIMO_CODIGO, and a counter or
// record beyond it is damage, not a client.
constexpr int16_t ULTIMO_CODIGO = 31999;

// The files' bytes that say which codes are taken: the counter
// (clientes.cdg, the last code given, 2 bytes), the master, the previous
// master of a merge under way (clientes.tmp) and the movements; a file that
// is not there is empty. `hay_clientes`: whether any of the last three is
// there at all.
struct CodigosDados {
    bool hay_clientes;
    std::span<const uint8_t> contador, maestro, temporal, movimientos;
};

// The code the next new client gets: 1 on a drive with no client files yet,
// else one above both the counter and every code in the files (a counter
// lost, damaged or copied without them would otherwise give out a code a
// client already has). Past ULTIMO_CODIGO when none is left.
int siguiente_codigo(const CodigosDados& dados);

// The addition movements of new clients, each given its code in turn from
// `primero` on (written into `nuevos` too).
std::vector<movi> altas(std::vector<clientes>& nuevos, int primero);

// ---- What a movement does ----

// What one movement did to the client of its code.
enum class Efecto {
    alta,      // an addition: the client now exists
    duplicado, // an addition for a code that already has a client: kept as it was
    baja,      // a deletion: the client, as it stood, is gone
    cambio,    // a change: the client takes the movement's texts
    no_existe, // a deletion or change for a code without a client: nothing done
};

// A movement veltris can have written: a type byte (A, B, or any other
// letter for a change) and a client code. A NUL type (a zero-filled area a
// power cut left) or a code outside 1 to ULTIMO_CODIGO is damage, which
// zunda refuses to merge and no screen applies.
bool movimiento_valido(const movi& m);

// Applies movement m to the client of its code, as it stands: `existe`
// says whether there is one and `cliente` holds it. The movements of one
// code applied in the order they were recorded give the client as it stands
// after all of them; zunda's merge and veltris's screens both see clients
// through this one rule.
Efecto aplicar(const movi& m, bool& existe, clientes& cliente);

// ---- Sharing the files ----

// The lock the programs that write these files (veltris, zunda, ordena)
// hold around every step that reads, checks and writes them.
constexpr const char* FICHERO_CERROJO = "k:\\files\\clientes.lck";
// How long a step waits for another program's step before it says the
// files are busy.
constexpr int ESPERA_CERROJO_MS = 5000;

// Takes the files lock, waiting up to ESPERA_CERROJO_MS; not held when the
// files stayed busy or the lock file cannot be used (its failure() says why).
pc::FileLock cerrojo_clientes();

// What keeps the client files' folder from taking them, in the programs'
// words (UTF-8, as the host names the folder): "la carpeta /… no existe",
// "no se puede escribir en la carpeta /… (sin permiso)". Empty when nothing
// does, so that a lock not had really is another program's.
std::string problema_de_la_carpeta();

// Why the lock could not be taken for a cause no wait mends, as zunda and
// ordena say it: "clientes.lck no es un fichero", and so on (plain ASCII).
const char* causa_cerrojo(pc::LockFailure fallo);
