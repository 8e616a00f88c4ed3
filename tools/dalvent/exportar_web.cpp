// The exports for the web page's index: exportar.h's functions as a
// WebAssembly module (cargarExportar() in the page, loaded on the first
// export: it carries lexaro's store and load), so the page exports what
// `dalvent export` does. Texts come out as UTF-8 and live until the next call.
#include "exportar.h"
#include "ficheros.h"
#include "unidad.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

namespace {
std::string respuesta;
}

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
    if (!unidad::es_diccionario(std::span(bytes, n))) return respuesta.c_str();
    std::FILE* f = ::fmemopen(const_cast<uint8_t*>(bytes), n, "rb");
    if (!f) return respuesta.c_str();
    diccionario::letra1* dic = diccionario::inicializar();
    if (diccionario::leer_diccionario(dic, f)) respuesta = exportar::palabras(dic);
    std::fclose(f);
    diccionario::liberar_almacen(dic);
    return respuesta.c_str();
}
}
