// ordena: sorts the movement file k:\files\clientes.mov by client code
// (signed 16-bit, ascending), keeping the movements of one client in the
// order they were written, so that zunda can merge them.
//
// It runs under the client files lock (veltris lends it its own while it
// runs the sort and the merge), so no movement is appended while it reads
// and rewrites the file. A torn last record (an append cut short by a power
// failure, never confirmed to anyone) is cut off first. The file is replaced
// whole (a new file in the same folder, on disk, then renamed), so a crash
// leaves either the old order or the new one. No file means nothing to sort.
#include "ordena.h"

#include "clientes.h"

#include "pc/arguments.h"
#include "pc/dos.h"
#include "pc/files.h"
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int16_t codigo_de(const uint8_t* registro) {
    movi m;
    decodificar(registro, m);
    return m.codigo;
}

[[noreturn]] void fallar(const char* mensaje) {
    std::fputs(mensaje, stderr);
    pc::exit(1);
}

} // namespace

int ordena_main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    pc::FileLock cerrojo = cerrojo_clientes();
    if (cerrojo.failure() == pc::LockFailure::busy)
        fallar("ordena: no se puede usar clientes.mov: otro programa lo tiene ocupado\n");
    if (!cerrojo.held()) {
        // No lock to be had where the folder cannot take files: that is
        // what the user must put right; else the lock file itself is wrong.
        std::string problema = problema_de_la_carpeta();
        if (problema.empty()) problema = causa_cerrojo(cerrojo.failure());
        fallar(("ordena: no se puede usar clientes.mov: " + problema + "\n").c_str());
    }
    // No file is nothing to sort; one that is there but cannot be opened (a
    // folder, a FIFO, a device, no right to read) cannot be sorted.
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "rb");
    if (!f && pc::exists(FICHERO_MOVIMIENTOS)) fallar("ordena: no se puede leer clientes.mov\n");
    if (!f) pc::exit(0);
    std::vector<uint8_t> datos;
    uint8_t bloque[1 << 16];
    size_t n;
    while ((n = std::fread(bloque, 1, sizeof bloque, f)) > 0) datos.insert(datos.end(), bloque, bloque + n);
    bool leido = !std::ferror(f);
    std::fclose(f);
    if (!leido) fallar("ordena: no se puede leer clientes.mov\n");
    // What an unconfirmed append left at the end is no movement to sort.
    if (const size_t confirmado = largo_confirmado(datos); confirmado != datos.size()) {
        datos.resize(confirmado);
        if (!pc::truncate(FICHERO_MOVIMIENTOS, static_cast<long long>(datos.size())))
            fallar("ordena: no se puede grabar clientes.mov\n");
    }

    std::vector<const uint8_t*> registros;
    for (size_t i = 0; i < datos.size(); i += TAM_MOVI) registros.push_back(datos.data() + i);
    auto por_codigo = [](const uint8_t* a, const uint8_t* b) { return codigo_de(a) < codigo_de(b); };
    if (std::is_sorted(registros.begin(), registros.end(), por_codigo)) pc::exit(0);
    std::stable_sort(registros.begin(), registros.end(), por_codigo);

    std::vector<uint8_t> ordenados;
    ordenados.reserve(datos.size());
    for (const uint8_t* r : registros) ordenados.insert(ordenados.end(), r, r + TAM_MOVI);
    if (!pc::replace_file(FICHERO_MOVIMIENTOS, ordenados.data(), ordenados.size()))
        fallar("ordena: no se puede grabar clientes.mov\n");
    pc::exit(0);
}
