// The exports as text. See exportar.h.
#include "exportar.h"

#include "clientes.h"
#include "pc/cp437.h"

#include <vector>

namespace exportar {

namespace {

// A field as CSV: in quotes, its quotes doubled, when it holds a comma, a
// quote or a line end.
void campo_csv(std::string& salida, const std::string& cp437) {
    // The search and the doubling work on the UTF-8 bytes: every byte of a multi-byte character is
    // 0x80 or above, so none can pass for a comma, a quote or a line end. A field a"b comes out as
    // "a""b".
    const std::string texto = pc::cp437_to_utf8(cp437);
    if (texto.find_first_of(",\"\r\n") == std::string::npos) {
        salida += texto;
        return;
    }
    salida += '"';
    for (char c : texto) {
        if (c == '"') salida += '"';
        salida += c;
    }
    salida += '"';
}

} // namespace

std::string clientes_csv(std::span<const uint8_t> maestro, std::span<const uint8_t> movimientos) {
    // Both vectors are indexed by the code itself, slot 0 unused, so the last loop gives code
    // order without a sort.
    std::vector<clientes> socio(ULTIMO_CODIGO + 1);
    std::vector<bool> existe(ULTIMO_CODIGO + 1, false);
    // A last record cut short is left out, as it would be read past the end of the span.
    for (size_t en = 0; en + TAM_CLIENTE <= maestro.size(); en += TAM_CLIENTE) {
        clientes c;
        decodificar(maestro.data() + en, c);
        // The range is tested before `existe` is indexed; a code already seen keeps its first
        // record.
        if (c.codigo < 1 || c.codigo > ULTIMO_CODIGO || existe[static_cast<size_t>(c.codigo)]) continue;
        socio[static_cast<size_t>(c.codigo)] = c;
        existe[static_cast<size_t>(c.codigo)] = true;
    }
    for (size_t en = 0; en + TAM_MOVI <= movimientos.size(); en += TAM_MOVI) {
        movi m;
        decodificar(movimientos.data() + en, m);
        // The code indexes both vectors below, so the record must pass this check first.
        if (!movimiento_valido(m)) continue;
        const auto i = static_cast<size_t>(m.codigo);
        // A vector<bool> has no bool& to give, so the flag goes through a local and is written
        // back, where the next movement of the same code finds it.
        bool e = existe[i];
        aplicar(m, e, socio[i]);
        existe[i] = e;
    }

    std::string csv(CABECERA_CSV);
    csv += "\r\n";
    for (size_t i = 1; i < socio.size(); ++i) {
        if (!existe[i]) continue;
        const clientes& c = socio[i];
        csv += std::to_string(i);
        for (const std::string& t :
             {texto(c.nombre), texto(c.apellidos), texto(c.direccion), texto(c.telefono)}) {
            csv += ',';
            campo_csv(csv, t);
        }
        csv += "\r\n";
    }
    return csv;
}

std::string palabras(diccionario::letra1* dic) {
    std::string salida;
    auto linea = [&](const diccionario::def* e) {
        salida += pc::cp437_to_utf8(e->palabra);
        salida += '\t';
        salida += pc::cp437_to_utf8(e->definicion);
        salida += '\n';
    };
    diccionario::recorrer(dic, [&](diccionario::def* e) {
        linea(e);
        return true;
    });
    for (const diccionario::def* e = diccionario::apartadas(); e; e = e->sig) linea(e);
    return salida;
}

} // namespace exportar
