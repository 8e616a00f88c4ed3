// lexaro's screens compared whole with the pictures in golden/: the main and
// search menus, a word found and one not found, the three-letter list, the
// about box, a new word, a refused one, a change of definition, and the last
// screen of a used-up key script (exit.png).
#include "golden.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string dictionary(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out("Fichero del diccionario\n\0", 25);
    for (const auto& [word, definition] : entries) {
        std::string r(120, '\0');
        r.replace(0, word.size(), word);
        r.replace(20, definition.size(), definition);
        out += r;
    }
    return out;
}

TEST(LexaroGolden, Screens) {
    testsupport::Scratch k("lexaro_golden");
    testsupport::write_file(k / "files/lexaro.bsd", dictionary({{"abaco", "Marco con bolas para contar."},
                                                                {"casa", "Edificio para habitar."},
                                                                {"casco", "Pieza que cubre la cabeza."},
                                                                {"caso", "Suceso."},
                                                                {"perro", "Mam\xA1"
                                                                          "fero dom\x82stico."},
                                                                {"zorro", "Animal de cola larga."}}));
    testsupport::write_file(k / "files/lexaro.cfg", std::string("\x06\x00", 2));
    const std::string keys =
        "{shot:inicio}{down}{shot:marca_anadir}{up}"
        "{enter}{shot:menu_buscar}{enter}{shot:buscar}Casa{enter}{shot:encontrada}x"
        "{enter}perrito{enter}{shot:no_encontrada}x"
        "{down}{enter}cas{shot:lista_letras}{down}{down}{shot:lista}{enter}{shot:definicion}x"
        "{down}{enter}{shot:acerca}x{down}{enter}"
        "{down}{enter}{shot:nueva}GATO{enter}{shot:nueva_definicion}Animal dom\xC3\xA9stico.{enter}"
        "{enter}gato{enter}{shot:repetida}x"
        "{down}{enter}{shot:modificar}casa{enter}{shot:modificar_pregunta}{enter}{shot:modificar_definicion}"
        "Edificio.{enter}{shot:final}";
    // The script ends on the screen of the changed definition: exit.png must
    // hold that screen.
    int status = testsupport::expect_screens({SUITE_BIN_DIR "/lexaro",
                                              keys,
                                              {"VPC_DRIVE_K=" + k.path().string()},
                                              SUITE_SOURCE_DIR "/dictionary/golden",
                                              "final"});
    EXPECT_EQ(status, 3);
}

} // namespace
