// dalvent: drive K from the console. Each command is one function that
// returns the program's exit status (0 done, 1 refused or failed, nothing
// changed) and tells what it did or why not: the error on standard error,
// what it made (a file's name, the codes given) on standard output. Text is
// code page 437 inside, as in every program of the suite, and UTF-8 at the
// terminal and in the files it writes for other software.
#pragma once

#include <string>

namespace dalvent {

// A zip of drive K's files (`destino`; empty: unidad-k-DATE.zip in the
// current folder), under both files locks.
int copia(const std::string& destino);
// Drive K's files from a zip made by copia() or the page's download, each
// checked first; what they replace is kept in unidad-k-antes-DATE.zip.
int restaurar(const std::string& zip);
// The clients as CSV, or the dictionary as word<TAB>definition lines, into
// `destino` (empty or "-": standard output).
int exportar_clientes(const std::string& destino);
int exportar_palabras(const std::string& destino);
// New words from word<TAB>definition lines ("-": standard input), all or
// none.
int importar_palabras(const std::string& origen);
// New clients from a CSV file, all or none: an addition movement each.
int importar_clientes(const std::string& origen);
// The host folder of drive K.
int donde();

} // namespace dalvent
