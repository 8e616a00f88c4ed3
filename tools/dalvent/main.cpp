// dalvent: backup, restore, export and import of drive K from the console.
// The commands are in dalvent.cpp; this reads the command line.
#include "dalvent.h"

#include "pc/arguments.h"
#include "pc/machine.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, pc::program_about);
    const std::vector<std::string> a(argv + 1, argv + argc);
    // True when the command line starts with the words of `orden` and has at most `maximo` in all.
    // With {"export", "clientes"} and 3, a file name may follow, but a fourth word fails and ends
    // in the usage text.
    auto es = [&](std::initializer_list<const char*> orden, size_t maximo) {
        // The count is tested first, which keeps a[i++] within the vector.
        if (a.size() < orden.size() || a.size() > maximo) return false;
        size_t i = 0;
        for (const char* palabra : orden)
            if (a[i++] != palabra) return false;
        return true;
    };
    // An optional argument left out reaches its command as an empty string.
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    // The exit status when no command matches.
    int estado = 2;
    // `es` also accepts a line without the last argument; the commands that need it test a.size()
    // too before they index `a` directly.
    if (es({"backup"}, 2))
        estado = dalvent::copia(arg(1));
    else if (es({"restore"}, 2) && a.size() == 2)
        estado = dalvent::restaurar(a[1]);
    else if (es({"export", "clientes"}, 3))
        estado = dalvent::exportar_clientes(arg(2));
    else if (es({"export", "palabras"}, 3))
        estado = dalvent::exportar_palabras(arg(2));
    else if (es({"import", "palabras"}, 3) && a.size() == 3)
        estado = dalvent::importar_palabras(a[2]);
    else if (es({"import", "clientes"}, 3) && a.size() == 3)
        estado = dalvent::importar_clientes(a[2]);
    else if (es({"where"}, 1))
        estado = dalvent::donde();
    else
        std::fputs("Uso: dalvent backup|restore|export|import|where ... (dalvent --help lo explica)\n",
                   stderr);
    pc::exit(estado);
}
