// Helpers shared by the dictionary's tests: a machine and a drive K of their
// own, graphics mode in the 256-colour user mode, key scripts, the beeps of the trace, and
// dictionary files built byte by byte.
#pragma once

#include "almacen.h"
#include "pc/graphics.h"
#include "pc/keyscript.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace prueba {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The test's own folder, removed when the test program ends.
inline const fs::path& carpeta() {
    static const fs::path dir = [] {
        fs::path d = testsupport::process_folder("lexaro_test");
        fs::create_directories(d / "k" / "files");
        return d;
    }();
    return dir;
}
inline fs::path archivos() { return carpeta() / "k" / "files"; }
inline fs::path bsd() { return archivos() / "lexaro.bsd"; }
inline fs::path cfg() { return archivos() / "lexaro.cfg"; }
inline fs::path traza() { return carpeta() / "trace"; }

// A headless machine of the test's own, at instant speed with its trace and
// drive K in the test's folder, serving the program's calls while the test runs: no test
// sees the key script, picture or graphics state another one left.
inline pc::Settings ajustes() {
    pc::Settings s;
    s.headless = true;
    s.speed = pc::Speed::instant;
    s.trace_path = traza().string();
    s.drives['K'] = (carpeta() / "k").string();
    return s;
}
struct MaquinaPropia {
    pc::Machine maquina{ajustes()};
    pc::Machine::Use uso{maquina};
};

// Drive K in the test's folder, and the 640x480x256 mode the program uses.
inline void preparar_maquina() {
    ::setenv("VPC_DRIVE_K", (carpeta() / "k").c_str(), 1);
    pc::installuserdriver("SVGA256", [] { return 2; });
    int driver = pc::DETECT, modo = 0;
    pc::initgraph(&driver, &modo, "c:\\tc\\bgi");
    ASSERT_EQ(pc::graphresult(), pc::grOk);
}

inline void vaciar_archivos() {
    fs::remove_all(archivos());
    fs::create_directories(archivos());
}

// A new, empty store. The program never frees a store, so neither do the
// tests: every store and every run of entries kept aside stays reachable.
inline diccionario::letra1* almacen_nuevo() {
    static auto& guardados = *new std::vector<void*>;
    if (diccionario::def* a = diccionario::apartadas()) guardados.push_back(a);
    return static_cast<diccionario::letra1*>(guardados.emplace_back(diccionario::inicializar()));
}

inline pc::Picture& pantalla() { return pc::Machine::current().display().picture(); }

inline void teclas(const std::string& script) {
    std::string error;
    auto items = pc::parse_key_script(script, error);
    ASSERT_TRUE(items) << error;
    pc::Machine::current().set_key_script(std::move(*items));
}

inline int pitidos() {
    std::ifstream in(traza());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == "sound 1000";
    return n;
}

inline Bytes leer(const fs::path& p) { return testsupport::read_file(p).value_or(Bytes{}); }
inline void escribir(const fs::path& p, const Bytes& b) { testsupport::write_file(p, b); }

// One 120-byte record: the word in 20 bytes and the definition in 100, each
// zero-filled after its text (a text as long as its field has no terminator).
inline Bytes registro(const std::string& palabra, const std::string& definicion) {
    Bytes r(120, 0);
    std::copy(palabra.begin(), palabra.begin() + static_cast<long>(std::min<size_t>(palabra.size(), 20)),
              r.begin());
    std::copy(definicion.begin(),
              definicion.begin() + static_cast<long>(std::min<size_t>(definicion.size(), 100)),
              r.begin() + 20);
    return r;
}
inline Bytes cabecera() {
    std::string h = "Fichero del diccionario";
    Bytes b(h.begin(), h.end());
    b.push_back(0x0A);
    b.push_back(0x00);
    return b;
}
using Entradas = std::vector<std::pair<std::string, std::string>>;
inline Bytes archivo(const Entradas& entradas) {
    Bytes b = cabecera();
    for (const auto& [p, d] : entradas) {
        Bytes r = registro(p, d);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}
inline Bytes cuenta(int16_t n) {
    return {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
}

} // namespace prueba
