// The checks of the files of drive K. See unidad.h.
#include "unidad.h"

#include "formato.h"

#include <algorithm>
#include <array>

namespace unidad {

namespace {

// The places a name may resolve to, spelled as lugar_de() leaves a name after folding it: lower
// case, with '/'. An entry spelled otherwise would not be matched. The spelling matters elsewhere
// too: cerrojo_de() picks the lock by the "files/lexaro." prefix, es_cerrojo() goes by the ".lck"
// ending, and motivo_rechazo() compares whole names, so a new place that is not a lock needs its
// own branch there or its files are refused.
constexpr std::array<std::string_view, 8> LUGARES = {
    "files/clientes.cdg", "files/clientes.dat", "files/clientes.lck", "files/clientes.log",
    "files/clientes.mov", "files/lexaro.bsd",   "files/lexaro.cfg",   "files/lexaro.lck",
};

// Record lengths in bytes. The refusal texts spell 66 and 63 out, so they must change together
// with these.
constexpr size_t TAM_CLIENTE = 66, TAM_MOVI = 63;
constexpr int ULTIMO_CODIGO = 31999;

int16_t entero16(std::span<const uint8_t> b, size_t en) {
    // Low byte first. The cast to int16_t brings back the sign: FF FF reads as -1, 00 7D as 32000.
    // The caller must have checked that two bytes exist at en.
    return static_cast<int16_t>(static_cast<uint16_t>(b[en] | (b[en + 1] << 8)));
}

bool termina_en(std::string_view s, std::string_view fin) {
    // The size test comes first because the subtraction would wrap round for an s shorter than
    // fin.
    return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

std::optional<std::string> fichero_de_clientes(std::span<const uint8_t> b) {
    // An empty file passes, having no records to look at. Whole records also guarantee that
    // entero16() stays inside the bytes below.
    if (b.size() % TAM_CLIENTE != 0)
        return "no es un fichero de clientes: su tamaño no es múltiplo de 66 · not a client file: its size "
               "is "
               "not a multiple of 66";
    for (size_t en = 0; en < b.size(); en += TAM_CLIENTE) {
        const int codigo = entero16(b, en);
        if (codigo < 0 || codigo > ULTIMO_CODIGO)
            return "código de cliente " + std::to_string(codigo) + " fuera de 0 a 31999 en el registro " +
                   std::to_string(en / TAM_CLIENTE + 1) + " · client code out of range";
    }
    return std::nullopt;
}

std::optional<std::string> fichero_de_movimientos(std::span<const uint8_t> b) {
    if (b.size() % TAM_MOVI != 0)
        return "no es un fichero de movimientos: su tamaño no es múltiplo de 63 · not a movement file: its "
               "size "
               "is not a multiple of 63";
    // The kind is the first byte of a record. Records are counted from 1 in the message: offset 63
    // is movement 2.
    for (size_t en = 0; en < b.size(); en += TAM_MOVI)
        if (b[en] != 'A' && b[en] != 'B' && b[en] != 'M')
            return "movimiento " + std::to_string(en / TAM_MOVI + 1) +
                   " de tipo desconocido · a movement of unknown kind";
    return std::nullopt;
}

std::optional<std::string> contador(std::span<const uint8_t> b) {
    // The size is settled before entero16() reads both bytes.
    if (b.size() != 2) return "el contador de códigos tiene 2 bytes · the code counter is 2 bytes";
    const int codigo = entero16(b, 0);
    if (codigo < 0 || codigo > ULTIMO_CODIGO) return "contador fuera de 0 a 31999 · counter out of range";
    return std::nullopt;
}

} // namespace

std::optional<std::string> lugar_de(std::string_view nombre) {
    std::string base(nombre);
    std::replace(base.begin(), base.end(), '\\', '/');
    // Folds ASCII letters alone, whatever the locale, so the bytes of accented UTF-8 letters pass
    // unchanged.
    std::transform(base.begin(), base.end(), base.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    auto conocido = [](std::string_view l) {
        return std::find(LUGARES.begin(), LUGARES.end(), l) != LUGARES.end();
    };
    if (conocido(base)) return base;
    // Drops whatever folders the name had and puts it under files/. With no '/', find_last_of()
    // gives npos and adding 1 wraps to 0, which keeps the whole name.
    const std::string fichero = "files/" + base.substr(base.find_last_of('/') + 1);
    if (conocido(fichero)) return fichero;
    return std::nullopt;
}

Cerrojo cerrojo_de(std::string_view lugar) {
    return lugar.starts_with("files/lexaro.") ? Cerrojo::diccionario : Cerrojo::clientes;
}

bool es_cerrojo(std::string_view lugar) { return termina_en(lugar, ".lck"); }

std::span<const std::string_view> lugares() { return LUGARES; }

bool es_diccionario(std::span<const uint8_t> b) {
    // Any length past the header is whole records and at most one cut short.
    const std::string_view inicio(reinterpret_cast<const char*>(b.data()), b.size());
    return diccionario::comprobar_diccionario(inicio, static_cast<long long>(b.size())) !=
           diccionario::Diccionario::no_es;
}

std::optional<std::string> motivo_rechazo(std::string_view lugar, std::span<const uint8_t> b) {
    if (es_cerrojo(lugar))
        return b.empty()
                   ? std::nullopt
                   : std::optional<std::string>("un fichero de cerrojo está vacío · a lock file is empty");
    if (lugar == "files/clientes.dat") return fichero_de_clientes(b);
    if (lugar == "files/clientes.mov") return fichero_de_movimientos(b);
    if (lugar == "files/clientes.cdg") return contador(b);
    // Unlike clientes.dat, the codes inside are not checked here, just the length.
    if (lugar == "files/clientes.log") {
        // The log keeps the deleted clients as they stood: client records.
        if (b.size() % TAM_CLIENTE != 0)
            return "no es un histórico de clientes: su tamaño no es múltiplo de 66 · not a log of deleted "
                   "clients";
        return std::nullopt;
    }
    if (lugar == "files/lexaro.bsd") {
        if (!es_diccionario(b))
            return "no es un diccionario: no empieza por \"Fichero del diccionario\" · not a dictionary file";
        return std::nullopt;
    }
    if (lugar == "files/lexaro.cfg") {
        if (b.size() != 2) return "la cuenta del diccionario tiene 2 bytes · the dictionary count is 2 bytes";
        return std::nullopt;
    }
    // Reached also by a known name that lugar_de() has not folded, such as one in capitals.
    return "no es un fichero de los programas · not a file of the programs";
}

} // namespace unidad
