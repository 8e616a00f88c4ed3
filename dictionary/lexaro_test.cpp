// lexaro end to end: the program run headless through key scripts on a drive
// K of its own. A whole session (search, list search, add a word typed in
// capitals, refuse it again and a two-letter word, change a definition,
// Salir) is checked on the saved files byte for byte and on snapshots: the
// menu marker, the status line, the warning line and the list highlight.
#include "pc/cp437.h"
#include "prueba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace prueba;
using pc::operator""_cp;

namespace {

const fs::path programa = fs::path(SUITE_BIN_DIR) / "lexaro";

// Runs lexaro on drive K with a key script; `quien` names the run's own key
// file and snapshot folder, so that two runs can go side by side.
int correr(const std::string& script, const std::string& quien = "",
           const std::string& velocidad = "instant") {
    fs::path fotos = carpeta() / ("shots" + quien), teclas = carpeta() / ("keys" + quien);
    fs::remove_all(fotos);
    fs::create_directories(fotos);
    testsupport::write_file(teclas, script);
    return testsupport::run(
               {.program = programa.string(),
                .env = {"VPC_DISPLAY=headless", "VPC_SPEED=" + velocidad,
                        "VPC_DRIVE_K=" + (carpeta() / "k").string(), "VPC_SHOTS=" + fotos.string(),
                        "VPC_TRACE=" + traza().string() + quien, "VPC_KEYS=@" + teclas.string()}})
        .status;
}

pc::Picture foto(const std::string& nombre, const std::string& quien = "") {
    auto p = pc::Picture::read_png((carpeta() / ("shots" + quien) / (nombre + ".png")).string());
    EXPECT_TRUE(p) << nombre;
    return p ? *p : pc::Picture(640, 480, 256);
}

int pixeles(const pc::Picture& p, int x1, int y1, int x2, int y2, uint8_t color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += p.at(x, y) == color;
    return n;
}

// The item whose button carries the marker (its top edge black, not grey),
// in a menu of `items` buttons.
int marcado(const pc::Picture& p, int items = 5) {
    int item = 0;
    for (int i = 1; i <= items; ++i) {
        int y = 150 + 45 * (i - 1);
        if (p.at(305, y) != 7) {
            EXPECT_EQ(item, 0) << "two items marked";
            item = i;
        }
    }
    return item;
}

// The ink of the status line, in one colour.
int estado(const pc::Picture& p, uint8_t color) { return pixeles(p, 30, 458, 630, 474, color); }

class Lexaro : public ::testing::Test {
protected:
    void SetUp() override { vaciar_archivos(); }
};

TEST_F(Lexaro, WholeSession) {
    escribir(bsd(), archivo({{"abaco", "Marco con bolas para contar."},
                             {"casa", "Edificio para habitar."},
                             {"casco", "Pieza que cubre la cabeza."},
                             {"caso", "Suceso."},
                             {"perro", "Mamífero doméstico."_cp},
                             {"zorro", "Animal de cola larga."}}));
    escribir(cfg(), cuenta(6));

    int fin = correr("{shot:inicio}{left}{shot:izquierda}{up}{shot:arriba}{down}"
                     // Search menu: a word, the list from "cas", the about box, back to the main menu.
                     "{enter}{enter}Casa{enter}{shot:encontrada}x"
                     "{down}{enter}cas{down}{down}{shot:lista}{enter}{shot:definicion}x"
                     "{down}{enter}x{shot:tras_acerca}{down}{enter}"
                     // A new word in capitals; the same again and a two-letter word are refused.
                     "{down}{enter}GATO{enter}Animal doméstico.{enter}"
                     "{enter}gato{enter}{shot:repetida}x"
                     "{enter}ab{enter}x"
                     // A new definition for casa, then Salir.
                     "{down}{enter}casa{enter}{enter}Edificio.{enter}"
                     "{down}{down}{enter}");
    EXPECT_EQ(fin, 0);

    EXPECT_EQ(leer(bsd()), archivo({{"abaco", "Marco con bolas para contar."},
                                    {"casa", "Edificio."},
                                    {"casco", "Pieza que cubre la cabeza."},
                                    {"caso", "Suceso."},
                                    {"gato", "Animal doméstico."_cp},
                                    {"perro", "Mamífero doméstico."_cp},
                                    {"zorro", "Animal de cola larga."}}));
    EXPECT_EQ(leer(cfg()), cuenta(7));

    // The main menu: marker on item 1 and "Elige una opción del menú." until an
    // arrow key shows the item's own line; Up from item 1 goes to item 5.
    pc::Picture inicio = foto("inicio"), izquierda = foto("izquierda"), arriba = foto("arriba");
    EXPECT_EQ(marcado(inicio), 1);
    EXPECT_EQ(marcado(izquierda), 1);
    EXPECT_EQ(marcado(arriba), 5);
    EXPECT_GT(estado(inicio, 16), 0);
    EXPECT_EQ(estado(inicio, 0), 0);
    EXPECT_GT(estado(izquierda, 0), estado(inicio, 16)); // the longer line of item 1
    EXPECT_NE(estado(arriba, 0), estado(izquierda, 0));
    // Back from the about box the search menu shows the main menu's text, in
    // the marker's black (16), not the 0 of its own "Elige una opción del menú
    // de búsqueda.".
    pc::Picture tras_acerca = foto("tras_acerca");
    EXPECT_EQ(marcado(tras_acerca, 4), 3);
    EXPECT_EQ(estado(tras_acerca, 16), estado(inicio, 16));
    EXPECT_EQ(estado(tras_acerca, 0), 0);

    // A word found: its definition in the area, the key prompt on the status bar.
    pc::Picture encontrada = foto("encontrada");
    EXPECT_GT(pixeles(encontrada, 200, 245, 440, 256, 0), 0);
    EXPECT_GT(estado(encontrada, 0), 0);

    // The list from "cas" after two moves down: the bar under line 2 only, its
    // word in colour 30, and the word in the word field.
    pc::Picture lista = foto("lista");
    for (int linea = 0; linea < 10; ++linea)
        EXPECT_EQ(lista.at(398, 245 + 12 * linea + 5), linea == 2 ? 1 : 30) << "line " << linea;
    EXPECT_GT(pixeles(lista, 200, 269, 300, 280, 30), 0);
    EXPECT_GT(pixeles(lista, 200, 195, 300, 207, 0), 0);
    EXPECT_GT(pixeles(foto("definicion"), 200, 245, 440, 256, 0), 0);

    // The refusal: the warning sign and the red line.
    pc::Picture repetida = foto("repetida");
    EXPECT_GT(pixeles(repetida, 5, 455, 26, 476, 14), 0);
    EXPECT_GT(estado(repetida, 4), 0);
}

TEST_F(Lexaro, NoDictionaryStartsEmptyAndSalirCreatesTheFiles) {
    EXPECT_EQ(correr("{down}{down}{down}{down}{enter}"), 0);
    EXPECT_EQ(leer(bsd()), cabecera());
    EXPECT_EQ(leer(cfg()), cuenta(0));
}

TEST_F(Lexaro, EndingAnyOtherWayKeepsTheFiles) {
    Bytes antes = archivo({{"casa", "Edificio."}});
    escribir(bsd(), antes);
    // The script runs out in the add-word screen: the program ends unsaved.
    EXPECT_EQ(correr("{down}{enter}GATO{enter}"), 3);
    EXPECT_EQ(leer(bsd()), antes);
    EXPECT_FALSE(fs::exists(cfg()));
}

// Two lexaro on one dictionary: the first holds it for its whole session, so
// a second one started meanwhile is refused and touches nothing; started
// after the first has saved, it finds the first one's word and adds its own.
TEST_F(Lexaro, SecondLexaroOnTheSameDictionaryIsRefused) {
    Bytes antes = archivo({{"casa", "Edificio."}});
    escribir(bsd(), antes);
    escribir(cfg(), cuenta(1));
    const std::string anadir_gato = "{down}{enter}gato{enter}Felino.{enter}";
    const std::string salir = "{down}{down}{down}{enter}";

    // The first adds gato and then holds on in real time before Salir.
    auto primero = std::async(std::launch::async, [&] {
        return correr(anadir_gato + "{shot:dentro}{wait:6000}" + salir, "1", "real");
    });
    auto dentro = carpeta() / "shots1" / "dentro.png";
    for (int i = 0; i < 1000 && !fs::exists(dentro); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dentro));

    // The second, meanwhile: refused with a warning, a key, status 1.
    EXPECT_EQ(correr("{shot:rechazo}x" + anadir_gato + salir, "2"), 1);
    ASSERT_EQ(primero.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the first lexaro ended before the second was tried";
    pc::Picture rechazo = foto("rechazo", "2");
    EXPECT_GT(estado(rechazo, 4), 0);
    EXPECT_GT(pixeles(rechazo, 5, 455, 26, 476, 14), 0);
    EXPECT_EQ(leer(bsd()), antes);
    EXPECT_EQ(leer(cfg()), cuenta(1));

    EXPECT_EQ(primero.get(), 0);
    EXPECT_EQ(leer(bsd()), archivo({{"casa", "Edificio."}, {"gato", "Felino."}}));

    // Once the first has ended the lock is free again.
    EXPECT_EQ(correr("{down}{enter}perro{enter}Can.{enter}" + salir, "2"), 0);
    EXPECT_EQ(leer(bsd()), archivo({{"casa", "Edificio."}, {"gato", "Felino."}, {"perro", "Can."}}));
    EXPECT_EQ(leer(cfg()), cuenta(3));
}

// Leftovers of a save cut short (hidden whole copies beside the files) are
// removed when the next lexaro starts, even one that then ends unsaved; other
// hidden names are not ours and stay.
TEST_F(Lexaro, LeftoversOfACutSaveAreRemovedAtStart) {
    Bytes antes = archivo({{"casa", "Edificio."}});
    escribir(bsd(), antes);
    escribir(archivos() / ".lexaro.bsd.Xy12Zw", antes);
    escribir(archivos() / ".lexaro.cfg.000000", cuenta(1));
    escribir(archivos() / ".lexaro.bsd.copia", antes);
    EXPECT_EQ(correr(""), 3); // the key script runs out in the main menu: nothing saved
    EXPECT_EQ(testsupport::names_in(archivos()),
              (std::vector<std::string>{".lexaro.bsd.copia", "lexaro.bsd", "lexaro.lck"}));
    EXPECT_EQ(leer(bsd()), antes);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool CON_ASAN = true; // it reserves far more address space than any limit here
#else
constexpr bool CON_ASAN = false;
#endif

// Memory running out while loading: the message, a key, status 1, and the
// files as they were. The address space is limited to 64 MiB and the file
// holds 1.6 million records (a sparse file of zeros: words without a bucket).
TEST_F(Lexaro, OutOfMemoryWhileLoadingSaysSoAndSavesNothing) {
    if (CON_ASAN) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
    constexpr uintmax_t TAM = 25 + 120ull * 1600000;
    escribir(bsd(), cabecera());
    fs::resize_file(bsd(), TAM);
    testsupport::write_file(carpeta() / "keys", std::string("x"));
    testsupport::Result r = testsupport::run(
        {.program = "/bin/sh",
         .args = {"-c", "ulimit -v 65536 && exec \"$0\"", programa.string()},
         .env = {"VPC_DISPLAY=headless", "VPC_SPEED=instant", "VPC_DRIVE_K=" + (carpeta() / "k").string(),
                 "VPC_KEYS=@" + (carpeta() / "keys").string(), "VPC_SHOTS", "VPC_TRACE"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("No hay memoria suficiente."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("No hay memoria suficiente.\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(bsd()), TAM);
    EXPECT_FALSE(fs::exists(cfg()));
}

// A lock file that cannot be used (a folder, a dangling link, a FIFO in its
// place) never lets two lexaro in: each start is refused at once with the
// cause on the warning line, a key and status 1, and the dictionary is not
// touched.
TEST_F(Lexaro, ALockFileThatCannotBeUsedStopsItAtStart) {
    const Bytes antes = archivo({{"casa", "Edificio."}});
    const fs::path lck = archivos() / "lexaro.lck";
    for (const auto& [nombre, hacer] : testsupport::unusable_lock_files()) {
        fs::remove_all(lck);
        hacer(lck);
        escribir(bsd(), antes);
        EXPECT_EQ(correr("{shot:rechazo}x{down}{enter}gato{enter}Felino.{enter}{down}{down}{down}{enter}"), 1)
            << nombre;
        pc::Picture rechazo = foto("rechazo");
        EXPECT_GT(estado(rechazo, 4), 0) << nombre;
        EXPECT_EQ(leer(bsd()), antes) << nombre;
        EXPECT_FALSE(fs::exists(archivos() / "nada")) << nombre;
    }
}

// A lexaro.bsd that is no dictionary (a text file; a dictionary with two
// stray bytes in front, whose every word would come out shifted) is never
// written: lexaro says so on the warning line, waits for a key and ends with
// status 1, the file byte for byte as it was, whatever keys follow.
TEST_F(Lexaro, AFileThatIsNoDictionaryIsRefusedAndKept) {
    Bytes desplazado = archivo({{"casa", "Edificio."}, {"gato", "Felino."}});
    desplazado.insert(desplazado.begin(), {'\r', '\n'});
    const std::string texto = "Lista de la compra:\npan\nleche\n";
    for (const Bytes& antes : {Bytes(texto.begin(), texto.end()), desplazado}) {
        escribir(bsd(), antes);
        EXPECT_EQ(correr("{shot:rechazo}x{down}{enter}perro{enter}Can.{enter}{down}{down}{down}{enter}"), 1);
        pc::Picture rechazo = foto("rechazo");
        EXPECT_GT(estado(rechazo, 4), 0);
        EXPECT_EQ(leer(bsd()), antes);
    }
}

} // namespace
