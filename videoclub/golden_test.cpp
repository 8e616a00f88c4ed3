// veltris's screens compared whole with the pictures in golden/: the menus,
// each client screen with its question, a refusal, the list and the other
// submenus, and the last screen a used-up key script leaves in exit.png.
#include "golden.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One 66-byte client record.
std::string client(int16_t code, const char* name, const char* surnames, const char* address,
                   const char* phone) {
    // Starting from 66 NULs pads every field: the code takes bytes 0-1, then come the name at 2
    // (11 bytes), surnames at 13 (21), address at 34 (21) and phone at 55 (11).
    std::string c(66, '\0');
    c[0] = static_cast<char>(code & 0xFF);
    c[1] = static_cast<char>((code >> 8) & 0xFF);
    // Each replace swaps as many bytes as the text has, so the length stays 66 while the text fits
    // its field: "Luis" leaves 7 NULs before byte 13. A longer text would run into the next field.
    c.replace(2, std::strlen(name), name);
    c.replace(13, std::strlen(surnames), surnames);
    c.replace(34, std::strlen(address), address);
    c.replace(55, std::strlen(phone), phone);
    return c;
}

TEST(VeltrisGolden, Screens) {
    testsupport::Scratch k("veltris_golden");
    // A hex escape takes every hex digit that follows, so the literal is split before an "a" that
    // belongs to the name.
    testsupport::write_file(k / "files/clientes.dat", client(1, "Luis",
                                                             "Garc\xA1"
                                                             "a Ruiz",
                                                             "Sol 2", "922222222") +
                                                          client(2, "Eva",
                                                                 "Pe\xA4"
                                                                 "a",
                                                                 "Luna 3", "933333333") +
                                                          client(3, "Ana",
                                                                 "Mu\xA4"
                                                                 "oz P\x82rez",
                                                                 "Calle Mayor 1", "911111111"));
    // The explicit length keeps the NUL high byte, where a plain C string would stop after one
    // byte. The counter matches the last client, 3, so the next code due is 4.
    testsupport::write_file(k / "files/clientes.cdg", std::string("\x03\x00", 2));
    // Each {down} counts from where the previous step left the mark, so a step added or removed
    // shifts all that follow. Only the addition is answered s; the deletion and the change get n.
    const std::string keys =
        "{shot:menu}{enter}{shot:clientes}"
        "{enter}{shot:alta}Rosa{enter}Gil{enter}Mar 4{enter}944444444{enter}{shot:alta_pregunta}s"
        "{down}{enter}{shot:baja}2{enter}{shot:baja_pregunta}n"
        "{enter}9{enter}{shot:baja_no_existe}{enter}"
        "{down}{enter}3{enter}{shot:modificar}{down}{down}{down}{enter}600111222{enter}{esc}"
        "{shot:modificar_pregunta}n"
        "{down}{enter}{shot:lista}{enter}"
        "{down}{down}{enter}{shot:vuelta}{down}{enter}{shot:peliculas}{down}{down}{down}{down}{enter}"
        "{down}{down}{enter}{shot:alquileres}{down}{down}{down}{enter}{down}{down}{down}{enter}{shot:"
        "devoluciones}";
    // The script ends on the returns menu: exit.png must hold that screen.
    int status = testsupport::expect_screens({SUITE_BIN_DIR "/veltris",
                                              keys,
                                              {"VPC_DRIVE_K=" + k.path().string()},
                                              SUITE_SOURCE_DIR "/videoclub/golden",
                                              "devoluciones"});
    // Status 3 means the keys ran out, not that the program was left from its menu.
    EXPECT_EQ(status, 3);
}

} // namespace
