// Client codes and movements of veltris. The master file is only ever read
// here; every confirmed change is one movement appended to clientes.mov,
// which zunda later merges into the master.
#include "veltris.h"

#include "pc/dos.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace veltris {

namespace {

constexpr int16_t ULTIMO_CODIGO = 31999;

// Reads a client file to its end (and closes it); none counts as empty.
template <typename Registro>
int16_t mayor_codigo_en(std::FILE* f)
{
    int16_t mayor = 0;
    if (!f) return mayor;
    Registro r;
    while (leer(f, r))
        if (r.codigo <= ULTIMO_CODIGO) mayor = std::max(mayor, r.codigo);
    std::fclose(f);
    return mayor;
}

// The highest client code in the master and the movements (0 when there is
// none); a value past the last code is damage, not a client.
int16_t mayor_codigo()
{
    return std::max(mayor_codigo_en<clientes>(abrir_maestro()),
                    mayor_codigo_en<movi>(pc::fopen(FICHERO_MOVIMIENTOS, "rb")));
}

// Cuts the movement file back to `largo` bytes; when it did not exist
// (`largo` < 0) it goes.
bool recortar_movimientos(long long largo)
{
    if (largo < 0) return pc::remove(FICHERO_MOVIMIENTOS) == 0;
    std::string mov = pc::host_path(FICHERO_MOVIMIENTOS);
    return !mov.empty() && ::truncate(mov.c_str(), static_cast<off_t>(largo)) == 0;
}

// Appends one movement, on disk when it returns true; `antes` is what the
// file held before it (-1: no file), to take it back. Only whole records may
// stand before it: a torn last record (an append cut short by a full disk or
// a power failure, which no screen confirmed) would shift every record after
// it, so it is cut off first; and an append that fails is taken back whole.
bool anadir_movimiento(char tipo, const clientes& socio, long long& antes)
{
    antes = tamano(FICHERO_MOVIMIENTOS);
    const auto registro = static_cast<long long>(TAM_MOVI);
    if (antes > 0 && antes % registro != 0) {
        antes -= antes % registro;
        if (!recortar_movimientos(antes)) return false;
    }
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "a+b");
    if (!f) return false;
    bool ok = escribir(f, movimiento(tipo, socio)) && volcar(f) && (antes >= 0 || volcar_carpeta(FICHERO_MOVIMIENTOS));
    ok = std::fclose(f) == 0 && ok;
    if (!ok) recortar_movimientos(antes);
    return ok;
}

} // namespace

std::FILE* abrir_maestro()
{
    // zunda keeps the old master as clientes.tmp while it writes the new one,
    // and puts it back at its next run when the merge did not finish. Until
    // then the clients are those of clientes.tmp, not of the half-written
    // clientes.dat.
    if (pc::exists(FICHERO_TEMPORAL)) return pc::fopen(FICHERO_TEMPORAL, "rb");
    return pc::fopen(FICHERO_MAESTRO, "rb");
}

bool nuevo_codigo(int& codigo)
{
    if (!pc::exists(FICHERO_MAESTRO) && !pc::exists(FICHERO_MOVIMIENTOS)) {
        codigo = 1;
        return true;
    }
    // "a+b" creates the counter on first use; an empty one counts as 0.
    std::FILE* f = pc::fopen(FICHERO_CONTADOR, "a+b");
    if (!f) return false;
    std::rewind(f);
    uint8_t b[2];
    int16_t ultimo = 0;
    if (std::fread(b, 1, 2, f) == 2)
        ultimo = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    std::fclose(f);
    // A counter behind the files (lost, damaged, or copied without them)
    // would give out a code a client already has, and zunda would then drop
    // the new client as a duplicate: the code is always above every code in
    // the master and the movements.
    codigo = std::max<int>(ultimo, mayor_codigo()) + 1;
    return true;
}

bool grabar_movimiento(char tipo, const clientes& socio)
{
    long long antes = 0;
    return anadir_movimiento(tipo, socio, antes);
}

bool grabar_alta(const clientes& socio)
{
    long long antes = 0;
    if (!anadir_movimiento('A', socio, antes)) return false;
    uint8_t b[2] = {static_cast<uint8_t>(static_cast<uint16_t>(socio.codigo) & 0xFF),
                    static_cast<uint8_t>(static_cast<uint16_t>(socio.codigo) >> 8)};
    if (pc::replace_file(FICHERO_CONTADOR, b, sizeof b)) return true;
    // Without its counter the code would be given out again: take the
    // movement back off the end of the file (best effort: the error is
    // reported either way).
    recortar_movimientos(antes);
    return false;
}

long leer_numero(const char* texto)
{
    const long tope = 1000000; // far above any code, far below overflow
    while (std::isspace(static_cast<unsigned char>(*texto))) ++texto;
    bool negativo = *texto == '-';
    if (*texto == '-' || *texto == '+') ++texto;
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*texto)); ++texto)
        n = std::min(n * 10 + (*texto - '0'), tope);
    return negativo ? -n : n;
}

bool buscar_cliente(std::FILE* maestro, long codigo, clientes& socio)
{
    if (codigo < 1 || codigo > 31999) return false;
    std::rewind(maestro);
    while (leer(maestro, socio))
        if (socio.codigo == codigo) return true;
    return false;
}

} // namespace veltris
