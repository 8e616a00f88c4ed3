// The dictionary file's header and record size. See formato.h.
#include "formato.h"

namespace diccionario {

Diccionario comprobar_diccionario(std::string_view inicio, long long largo) {
    constexpr std::string_view cabecera{"Fichero del diccionario\n\0", 25};
    constexpr long long tam_registro = 120; // word (20) and definition (100)
    const auto tam_cabecera = static_cast<long long>(cabecera.size());
    if (largo < tam_cabecera || inicio.substr(0, cabecera.size()) != cabecera) return Diccionario::no_es;
    return (largo - tam_cabecera) % tam_registro == 0 ? Diccionario::entero : Diccionario::cortado;
}

} // namespace diccionario
