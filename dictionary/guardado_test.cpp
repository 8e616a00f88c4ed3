// lexaro's save when a change on the disk fails. A dictionary many times
// the size of one write, every word and definition at the longest a record
// keeps, is loaded and saved again unchanged: whichever change fails, the
// file is byte for byte what it was, never one with a part missing.
#include "crashtest.h"
#include "prueba.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace prueba;

namespace {

// Many words, each with the longest word and definition a record keeps (19
// and 99 characters), in the order a save writes them.
Bytes grande() {
    Entradas entradas;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'h'; ++b) {
            std::string palabra = std::string{a, b} + std::string(17, 'x');
            std::string definicion = "Def " + palabra + std::string(99 - 4 - palabra.size() - 1, 'd') + ".";
            entradas.emplace_back(palabra, definicion);
        }
    return archivo(entradas);
}

TEST(GuardarLexaro, EveryFailedChangeLeavesTheOldOrTheWholeNewDictionary) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const Bytes antes = grande();
    const std::vector<std::string> lexaro = {SUITE_BIN_DIR "/lexaro"};
    const std::vector<std::string> entorno = {"VPC_DISPLAY=headless", "VPC_SPEED=instant",
                                              "VPC_DRIVE_K=" + (carpeta() / "k").string(),
                                              "VPC_KEYS={up}{enter}"}; // Salir at once: load, then save
    auto preparar = [&] {
        vaciar_archivos();
        escribir(bsd(), antes);
    };
    preparar();
    const crashtest::Run limpio = crashtest::count_steps(lexaro, entorno);
    ASSERT_EQ(limpio.status, 0) << limpio.output;
    ASSERT_EQ(leer(bsd()), antes);
    crashtest::at_every_step(limpio, {crashtest::Fault::fail_once, crashtest::Fault::fail_all}, preparar,
                             [&](crashtest::Fault fallo, int paso) {
                                 ASSERT_TRUE(crashtest::run(lexaro, entorno, fallo, paso).faulted);
                                 EXPECT_EQ(leer(bsd()), antes);
                             });
}

} // namespace
