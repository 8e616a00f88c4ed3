// The checks of drive K's files: where a name goes, and which bytes each
// place refuses (the same the web page's index refuses).
#include "unidad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Covers both tries of lugar_de(): a full path once folded, then the bare file name under files/.
// "copia/vieja/lexaro.cfg" loses its folders, while "files/" leaves an empty name that matches no
// place.
TEST(Unidad, PlacesFromNamesInAnyCaseWithOrWithoutTheirFolder) {
    EXPECT_EQ(unidad::lugar_de("files/clientes.dat"), "files/clientes.dat");
    EXPECT_EQ(unidad::lugar_de("FILES\\LEXARO.BSD"), "files/lexaro.bsd");
    EXPECT_EQ(unidad::lugar_de("Clientes.MOV"), "files/clientes.mov");
    EXPECT_EQ(unidad::lugar_de("copia/vieja/lexaro.cfg"), "files/lexaro.cfg");
    EXPECT_EQ(unidad::lugar_de("files/clientes.res"), std::nullopt);
    EXPECT_EQ(unidad::lugar_de("files/"), std::nullopt);
    EXPECT_EQ(unidad::cerrojo_de("files/lexaro.cfg"), unidad::Cerrojo::diccionario);
    EXPECT_EQ(unidad::cerrojo_de("files/clientes.log"), unidad::Cerrojo::clientes);
}

// One client record with just its code filled in, low byte first as entero16() reads it; the rest
// stays zero since the checks do not look at it. A code of -1 becomes FF FF.
Bytes cliente(int16_t codigo) {
    Bytes b(66, 0);
    b[0] = static_cast<uint8_t>(codigo & 0xFF);
    b[1] = static_cast<uint8_t>((static_cast<uint16_t>(codigo) >> 8) & 0xFF);
    return b;
}

Bytes diccionario(size_t tras_cabecera) {
    const char cabecera[] = "Fichero del diccionario\n"; // and its NUL
    // sizeof counts the closing NUL of the array, so the header is 25 bytes: 24 characters and the
    // NUL.
    Bytes b(cabecera, cabecera + sizeof cabecera);
    b.resize(b.size() + tras_cabecera, 'x');
    return b;
}

// Runs a table of places and contents through motivo_rechazo(), matching a part of the reason so
// that the rest of the wording can change.
TEST(Unidad, EachPlaceRefusesWhatItsProgramCannotRead) {
    struct Caso {
        const char* lugar;
        Bytes bytes;
        const char* motivo; // a part of the reason; null: accepted
    };
    Bytes dos_clientes = cliente(1);
    const Bytes otro = cliente(31999);
    // The highest allowed code goes in the second record, so the step of 66 bytes is tested along
    // with the limit.
    dos_clientes.insert(dos_clientes.end(), otro.begin(), otro.end());
    Bytes movimientos(126, 0);
    movimientos[0] = 'A';
    movimientos[63] = 'M';
    Bytes mov_raro = movimientos;
    // Spoils the second record and not the first, so the expected text "movimiento 2" also proves
    // the counting from 1.
    mov_raro[63] = 'X';
    Bytes sin_nul = diccionario(0);
    // Takes off the NUL, leaving 24 bytes that read like the header but must still be refused.
    sin_nul.pop_back();
    // Each refusal is meant to have one cause: the 64 bytes of 'A' have a good kind at each record
    // start, so their length alone is wrong. For the dictionary, 240 is two records of 120 and 250
    // is two and 10 bytes of a third.
    const Caso casos[] = {
        {"files/clientes.dat", dos_clientes, nullptr},
        {"files/clientes.dat", {}, nullptr},
        {"files/clientes.dat", Bytes(65, 0), "su tamaño no es múltiplo de 66"},
        {"files/clientes.dat", cliente(32000), "código de cliente 32000 fuera de 0 a 31999 en el registro 1"},
        {"files/clientes.dat", cliente(-1), "código de cliente -1"},
        {"files/clientes.mov", movimientos, nullptr},
        {"files/clientes.mov", mov_raro, "movimiento 2 de tipo desconocido"},
        {"files/clientes.mov", Bytes(64, 'A'), "múltiplo de 63"},
        {"files/clientes.log", Bytes(2 * 66, 0), nullptr},
        {"files/clientes.log", Bytes(63, 0), "no es un histórico"},
        {"files/clientes.cdg", {0xFF, 0x7C}, nullptr}, // 31999
        {"files/clientes.cdg", {0x00, 0x7D}, "contador fuera de 0 a 31999"},
        {"files/clientes.cdg", {1}, "tiene 2 bytes"},
        {"files/lexaro.bsd", diccionario(0), nullptr},
        {"files/lexaro.bsd", diccionario(240), nullptr},
        {"files/lexaro.bsd", diccionario(250), nullptr}, // a last record cut short
        {"files/lexaro.bsd", sin_nul, "no es un diccionario"},
        {"files/lexaro.bsd", Bytes(30, 'F'), "no es un diccionario"},
        {"files/lexaro.cfg", {3, 0}, nullptr},
        {"files/lexaro.cfg", {}, "tiene 2 bytes"},
        {"files/lexaro.lck", {}, nullptr},
        {"files/clientes.lck", {0}, "cerrojo"},
    };
    for (const Caso& c : casos) {
        const auto motivo = unidad::motivo_rechazo(c.lugar, c.bytes);
        if (!c.motivo) {
            EXPECT_EQ(motivo, std::nullopt) << c.lugar << " " << c.bytes.size();
        } else {
            // ASSERT and not EXPECT, because the lines after it dereference the reason.
            ASSERT_TRUE(motivo) << c.lugar << " " << c.bytes.size();
            EXPECT_NE(motivo->find(c.motivo), std::string::npos) << *motivo;
            EXPECT_NE(motivo->find(" · "), std::string::npos) << "both languages: " << *motivo;
        }
    }
}

} // namespace
