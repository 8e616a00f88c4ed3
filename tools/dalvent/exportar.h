// The two exports as text from the files' bytes, the same natively (dalvent
// export) and in the web page's index (unidad.js): the clients as CSV and
// the dictionary as a word list, both UTF-8.
#pragma once

#include "almacen.h"

#include <cstdint>
#include <span>
#include <string>

namespace exportar {

// The clients as the screens see them, in code order: each code's first
// record in the master, then the movements not merged yet applied in the
// order they were recorded, by the rule zunda merges with. CSV (RFC 4180,
// CRLF) headed codigo,nombre,apellidos,direccion,telefono.
std::string clientes_csv(std::span<const uint8_t> maestro, std::span<const uint8_t> movimientos);

// The header row of clientes_csv(), which an import skips.
constexpr std::string_view CABECERA_CSV = "codigo,nombre,apellidos,direccion,telefono";

// A store's words, WORD<TAB>definition a line, in the order lexaro saves
// them: the index's order, then the words it cannot place.
std::string palabras(diccionario::letra1* dic);

} // namespace exportar
