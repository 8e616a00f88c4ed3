// What makes a file a dictionary file, lexaro.bsd: the 23 characters
// "Fichero del diccionario", the bytes 0A 00, then 120-byte records back to
// back. One rule for lexaro, which never loads nor saves over anything else,
// and for the checks of drive K's files that a restore and the web page's
// load make.
#pragma once

#include <string_view>

namespace diccionario {

// What a file is, judged by its first bytes (`inicio`: the first 25, or the
// whole file when it is shorter) and its whole length in bytes. A dictionary
// file begins with the header and then holds whole records, the last one
// perhaps torn short (`cortado`). Anything else is no dictionary.
enum class Diccionario { no_es, entero, cortado };
Diccionario comprobar_diccionario(std::string_view inicio, long long largo);

} // namespace diccionario
