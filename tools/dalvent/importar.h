// What comes in from other software, checked as the programs' own screens
// check what is typed into them: the same natively (dalvent import) and in
// the web page's index.
#pragma once

#include "almacen.h"
#include "clientes.h"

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

// The clients of a CSV text (UTF-8, RFC 4180, with the columns of the
// export; its header row and a spreadsheet's byte-order mark may come
// first), each row checked as veltris's "Altas" screen takes a client: 5
// columns, name and telephone of at most 10 characters, surnames and address
// of at most 20, text code page 437 can hold without control characters.
// The `codigo` column is not read: a new client gets the code due when it is
// added. False, with the one error in `errores`, when the text is no CSV;
// else every bad row goes into `errores` as "fila N: why", the good ones
// into `nuevos`, and a caller that got any error must add nothing.
bool clientes_de_csv(std::string_view csv, std::vector<clientes>& nuevos, std::vector<std::string>& errores);

} // namespace importar
