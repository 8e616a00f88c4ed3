// The client files shared by veltris and zunda: the two record layouts with
// their byte-exact encoding, the fixed file names, and the few disk helpers
// that make a change reach the disk whole or not at all.
//
// Records are byte-packed, little-endian, texts NUL-terminated inside their
// field with zeros after the NUL. They are always read and written field by
// field through the functions below, never as a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <string>

// The client record (66 bytes in a file). zunda calls it `maestro`.
struct clientes {
    int16_t codigo;      // 1 to 31999; 0 marks a cleared record
    char nombre[11];
    char apellidos[21];
    char direccion[21];
    char telefono[11];
};
using maestro = clientes;

// The movement record (63 bytes): one confirmed addition, deletion or change.
struct movi {
    char tipo;           // 'A' addition, 'B' deletion, 'M' change
    int16_t codigo;
    char nombre[10];     // the first 10, 20, 20 and 10 bytes of the client's texts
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

// The movement that carries client c: its code and the first bytes of its texts.
movi movimiento(char tipo, const clientes& c);
// The client a movement carries: each text copied up to its NUL, zero padded.
clientes cliente_de(const movi& m);

// A text field as a string: up to its NUL, never past the field.
template <size_t N>
std::string texto(const char (&campo)[N])
{
    size_t n = 0;
    while (n < N && campo[n] != '\0') ++n;
    return std::string(campo, n);
}

// ---- Disk ----

// Flushes a stream and forces its bytes onto the disk.
bool volcar(std::FILE* f);
// Forces the entries of the folder of a DOS path (created, renamed or deleted
// files) onto the disk.
bool volcar_carpeta(const char* ruta_dos);
// Renames a file inside its folder; refuses when the new name exists.
bool renombrar_sin_pisar(const char* de_dos, const char* a_dos);
// Size of a file in bytes, or -1 when it does not exist.
long long tamano(const char* ruta_dos);
