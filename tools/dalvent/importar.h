// What comes in from other software, checked as the programs' own screens
// check what is typed into them: the same natively (dalvent import) and in
// the web page's index.
#pragma once

#include "almacen.h"

#include <string>
#include <string_view>
#include <vector>

namespace importar {

// A text from outside (UTF-8) as the programs' (code page 437): false, with
// `motivo` saying why, when it is no UTF-8, or holds a character code page
// 437 lacks or a control character.
bool a_cp437(std::string_view utf8, std::string& cp437, std::string& motivo);

// Adds the lines of a word list (WORD<TAB>definition, LF or CRLF, empty
// lines skipped) to the store, each checked as lexaro's add screen checks a
// new word. Every bad line goes into `errores` as "NOMBRE: línea N: why";
// the good ones go in as they are checked (so a word twice in the list is
// refused the second time), and a caller that got any error must save
// nothing. The words added.
size_t palabras(diccionario::letra1* dic, std::string_view lista, const std::string& nombre,
                std::vector<std::string>& errores);

} // namespace importar
