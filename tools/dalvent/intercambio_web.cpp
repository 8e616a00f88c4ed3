// The exports and the imports for the web page's index: exportar.h's
// and importar.h's functions as a WebAssembly module (cargarIntercambio()
// in the page, loaded when first needed: it carries lexaro's store, load
// and save), so the page exports and imports what `dalvent` does. Texts go
// in and out as UTF-8; what a call returns lives until the next call.
#include "clientes.h"
#include "exportar.h"
#include "ficheros.h"
#include "importar.h"
#include "unidad.h"

#include "pc/cp437.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string respuesta, fichero;

// A dictionary file's bytes in a new store; null when they are no dictionary.
diccionario::letra1* cargar(const uint8_t* bytes, size_t n) {
    if (!unidad::es_diccionario(std::span(bytes, n))) return nullptr;
    std::FILE* f = ::fmemopen(const_cast<uint8_t*>(bytes), n, "rb");
    if (!f) return nullptr;
    diccionario::letra1* dic = diccionario::inicializar();
    const bool ok = diccionario::leer_diccionario(dic, f);
    std::fclose(f);
    if (ok) return dic;
    diccionario::liberar_almacen(dic);
    return nullptr;
}
} // namespace

extern "C" {

// The clients as CSV, from the bytes of the master and of the movements.
EMSCRIPTEN_KEEPALIVE const char* exportar_clientes(const uint8_t* maestro, size_t n,
                                                   const uint8_t* movimientos, size_t m) {
    respuesta = exportar::clientes_csv(std::span(maestro, n), std::span(movimientos, m));
    return respuesta.c_str();
}

// A dictionary file's words as lines, read by lexaro's own load; "" when
// the bytes are no dictionary.
EMSCRIPTEN_KEEPALIVE const char* exportar_palabras(const uint8_t* bytes, size_t n) {
    respuesta.clear();
    if (diccionario::letra1* dic = cargar(bytes, n)) {
        respuesta = exportar::palabras(dic);
        diccionario::liberar_almacen(dic);
    }
    return respuesta.c_str();
}

// A word list (its bytes as the file holds them, so that a line that is no
// UTF-8 is refused as natively; named `nombre` in the errors) added to a
// dictionary file's bytes (none: n 0), all or nothing. Its answer: the words added,
// the new file then in importar_bytes()/importar_tamano() and the count
// file's two bytes after it; or 0 with the bad lines, one a line, as the
// text importar_bytes() points at.
EMSCRIPTEN_KEEPALIVE int importar_palabras(const uint8_t* bytes, size_t n, const char* lista, size_t nl,
                                           const char* nombre) {
    fichero.clear();
    diccionario::letra1* dic = n == 0 ? diccionario::inicializar() : cargar(bytes, n);
    if (!dic) {
        fichero = "k:\\files\\lexaro.bsd no es un diccionario";
        return 0;
    }
    std::vector<std::string> errores;
    const size_t anadidas =
        importar::palabras(dic, std::string_view(lista, nl), pc::utf8_to_cp437(nombre), errores);
    long escritos = 0;
    char* datos = nullptr;
    size_t tam = 0;
    if (errores.empty() && anadidas > 0) {
        std::FILE* f = ::open_memstream(&datos, &tam);
        const bool ok = f && diccionario::escribir_diccionario(dic, f, escritos);
        if (f) std::fclose(f);
        if (ok) {
            fichero.assign(datos, tam);
            const auto cuenta = static_cast<uint16_t>(std::min<long>(escritos, 32767));
            fichero += static_cast<char>(cuenta & 0xFF);
            fichero += static_cast<char>(cuenta >> 8);
        }
        std::free(datos);
    }
    diccionario::liberar_almacen(dic);
    if (!errores.empty() || fichero.empty()) {
        for (const std::string& e : errores) fichero += pc::cp437_to_utf8(e) + "\n";
        if (errores.empty()) fichero = "no hay palabras que importar";
        return 0;
    }
    return static_cast<int>(anadidas);
}

// A CSV of clients (its bytes as the file holds them, so that what is no
// UTF-8 is refused as natively; named `nombre` in the errors) as addition
// movements, all or nothing, with the codes veltris gives next from the
// bytes of the counter, the master, clientes.tmp and the movements
// (`hay_clientes`: whether any of the last three is on the drive). Its
// answer: the clients added, the new movement file then in
// importar_bytes()/importar_tamano() and the counter's two bytes after it;
// or 0 with the errors, one a line, as the text importar_bytes() points at.
EMSCRIPTEN_KEEPALIVE int importar_clientes(const char* csv, size_t n, const char* nombre,
                                           const uint8_t* contador, size_t nc, const uint8_t* maestro,
                                           size_t nm, const uint8_t* temporal, size_t nt,
                                           const uint8_t* movimientos, size_t nv, int hay_clientes) {
    fichero.clear();
    std::vector<clientes> nuevos;
    std::vector<std::string> errores;
    const bool es_csv = importar::clientes_de_csv(std::string_view(csv, n), nuevos, errores);
    if (!es_csv || !errores.empty()) {
        for (const std::string& e : errores) fichero += nombre + (": " + pc::cp437_to_utf8(e)) + "\n";
        return 0;
    }
    if (nuevos.empty()) {
        fichero = std::string(nombre) + ": no hay clientes que importar";
        return 0;
    }
    const std::span anteriores(movimientos, nv);
    const int codigo = siguiente_codigo({hay_clientes != 0, std::span(contador, nc), std::span(maestro, nm),
                                         std::span(temporal, nt), anteriores});
    if (codigo + static_cast<long>(nuevos.size()) - 1 > ULTIMO_CODIGO) {
        fichero = "no quedan códigos para tantos clientes";
        return 0;
    }
    // The new movements follow the confirmed ones, as veltris appends them.
    const std::vector<uint8_t> bytes = codificar(altas(nuevos, codigo));
    fichero.assign(anteriores.begin(), anteriores.begin() + static_cast<long>(largo_confirmado(anteriores)));
    fichero.append(bytes.begin(), bytes.end());
    const auto ultimo = static_cast<uint16_t>(nuevos.back().codigo);
    fichero += static_cast<char>(ultimo & 0xFF);
    fichero += static_cast<char>(ultimo >> 8);
    return static_cast<int>(nuevos.size());
}

EMSCRIPTEN_KEEPALIVE const char* importar_bytes() { return fichero.c_str(); }
EMSCRIPTEN_KEEPALIVE size_t importar_tamano() { return fichero.size(); }
}
