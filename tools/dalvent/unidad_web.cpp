// The checks of drive K's files for the web page's index: unidad.h's
// functions as a small WebAssembly module (cargarUnidad() in the page), so
// the page refuses the same files for the same reasons as `dalvent restore`.
// Texts go in and out as UTF-8; a returned text lives until the next call.
#include "unidad.h"

#include <emscripten/emscripten.h>

#include <string>

namespace {
std::string respuesta;
}

extern "C" {

// The place of a name on the drive ("files/lexaro.bsd"); "" for none.
EMSCRIPTEN_KEEPALIVE const char* unidad_lugar(const char* nombre) {
    respuesta = unidad::lugar_de(nombre).value_or("");
    return respuesta.c_str();
}

// Why the n bytes at `bytes` cannot be the file at `lugar`; "" when they can.
EMSCRIPTEN_KEEPALIVE const char* unidad_motivo(const char* lugar, const uint8_t* bytes, size_t n) {
    respuesta = unidad::motivo_rechazo(lugar, std::span(bytes, n)).value_or("");
    return respuesta.c_str();
}

// The lock file the place is shared under ("files/clientes.lck").
EMSCRIPTEN_KEEPALIVE const char* unidad_cerrojo(const char* lugar) {
    return unidad::cerrojo_de(lugar) == unidad::Cerrojo::diccionario ? "files/lexaro.lck"
                                                                     : "files/clientes.lck";
}
}
