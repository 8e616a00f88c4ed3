// Client codes and movements of veltris. The master file is only ever read
// here; every confirmed change is one movement appended to clientes.mov,
// which zunda later merges into the master.
#include "veltris.h"

#include "pc/dos.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace veltris {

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
    codigo = ultimo + 1;
    return true;
}

bool grabar_movimiento(char tipo, const clientes& socio)
{
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "a+b");
    if (!f) return false;
    bool ok = escribir(f, movimiento(tipo, socio)) && volcar(f);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool grabar_alta(const clientes& socio)
{
    long long antes = tamano(FICHERO_MOVIMIENTOS);
    if (!grabar_movimiento('A', socio)) return false;
    uint8_t b[2] = {static_cast<uint8_t>(static_cast<uint16_t>(socio.codigo) & 0xFF),
                    static_cast<uint8_t>(static_cast<uint16_t>(socio.codigo) >> 8)};
    if (reemplazar(FICHERO_CONTADOR, b, sizeof b)) return true;
    // Without its counter the code would be given out again: take the
    // movement back off the end of the file (best effort: the error is
    // reported either way).
    if (antes < 0) {
        pc::remove(FICHERO_MOVIMIENTOS);
    } else {
        std::string mov = pc::host_path(FICHERO_MOVIMIENTOS);
        bool recortado = !mov.empty() && ::truncate(mov.c_str(), static_cast<off_t>(antes)) == 0;
        (void)recortado;
    }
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
