// zunda run as a program on a folder of client files: the merge cases with
// the files and console text they give, the inputs it refuses, and a crash
// at every change it makes to its files, after which one more run must end
// with every client in place.
#include "clientes.h"
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

clientes cliente(int16_t codigo, const char* nombre = nullptr) {
    clientes c{};
    c.codigo = codigo;
    std::string n = nombre ? nombre : "Nom" + std::to_string(codigo);
    std::strncpy(c.nombre, n.c_str(), 9);
    std::strcpy(c.apellidos, ("Ape" + std::to_string(codigo)).c_str());
    std::strcpy(c.direccion, ("Dir" + std::to_string(codigo)).c_str());
    std::strcpy(c.telefono, ("Tel" + std::to_string(codigo)).c_str());
    return c;
}

movi mov(char tipo, int16_t codigo, const char* nombre = nullptr) {
    return movimiento(tipo, cliente(codigo, nombre));
}

Bytes maestro_de(const std::vector<clientes>& v) { return codificar(v); }

Bytes movimientos_de(const std::vector<movi>& v) { return codificar(v); }

// What zunda prints for an addition it shows (clrscr prints nothing on a pipe).
std::string alta(int16_t codigo) {
    std::string n = std::to_string(codigo);
    return n + " \nNom" + n + " \nApe" + n + " \nDir" + n + " \nTel" + n;
}

Bytes con_cola(Bytes b, size_t n) {
    b.resize(b.size() + n, 0);
    return b;
}

Bytes unidos(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Zunda : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(raiz / "files"); }

    fs::path fichero(const char* nombre) const { return raiz / "files" / nombre; }
    void poner(const char* nombre, const Bytes& b) const { testsupport::write_file(fichero(nombre), b); }
    // The bytes of a file; nullopt when it does not exist.
    std::optional<Bytes> contenido(const char* nombre) const {
        return testsupport::read_file(fichero(nombre));
    }
    std::vector<std::string> entorno() const { return {"VPC_DRIVE_K=" + raiz.string()}; }
    // The names in the files folder, in order.
    std::vector<std::string> quedan() const { return testsupport::names_in(raiz / "files"); }
    crashtest::Run zunda(crashtest::Fault fallo = crashtest::Fault::none, int paso = 0) const {
        return crashtest::run({SUITE_BIN_DIR "/zunda"}, entorno(), fallo, paso);
    }
    // The files folder made again, empty.
    void vaciar() const {
        fs::remove_all(raiz / "files");
        fs::create_directories(raiz / "files");
    }
    testsupport::Scratch carpeta{"zunda_test"};
    fs::path raiz = carpeta / "k"; // drive K, with room beside it for what lies outside
};

struct CasoFusion {
    const char* nombre;
    std::optional<std::vector<clientes>> maestro; // nullopt: no master file yet
    std::vector<movi> movimientos;
    std::vector<clientes> resultado;
    std::vector<clientes> historico; // records the log gains
    std::string salida;
};
void PrintTo(const CasoFusion& caso, std::ostream* os) { *os << caso.nombre; }

class Fusion : public Zunda, public ::testing::WithParamInterface<CasoFusion> {};

TEST_P(Fusion, GivesTheMasterLogAndConsoleText) {
    const CasoFusion& caso = GetParam();
    if (caso.maestro) poner("clientes.dat", maestro_de(*caso.maestro));
    poner("clientes.mov", movimientos_de(caso.movimientos));
    poner("clientes.cdg", {9, 0});

    auto r = zunda();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, caso.salida);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));
    // A merge onto a master always leaves a log, empty when it deleted
    // nobody; a first run only when it deleted someone.
    const bool con_log = caso.maestro || !caso.historico.empty();
    if (con_log)
        EXPECT_EQ(contenido("clientes.log"), maestro_de(caso.historico));
    else
        EXPECT_FALSE(contenido("clientes.log"));
    std::vector<std::string> nombres = {"clientes.cdg", "clientes.dat", "clientes.lck"};
    if (con_log) nombres.push_back("clientes.log");
    EXPECT_EQ(quedan(), nombres);
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{9, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Fusion,
    ::testing::Values(
        // Movements carry texts of their own ("Mov"), so that the log shows
        // which record was written: the client as it stood in the master.
        CasoFusion{"DeleteAndAddAfterTheMaster",
                   std::vector{cliente(1), cliente(2), cliente(3)},
                   {mov('B', 2, "Mov"), mov('A', 4)},
                   {cliente(1), cliente(3), cliente(4)},
                   {cliente(2)},
                   "Dando de baja..." + alta(4)},
        CasoFusion{"ChangeKeepsCodeTakesTexts",
                   std::vector{cliente(1), cliente(2)},
                   {mov('M', 1, "Nuevo")},
                   {cliente(1, "Nuevo"), cliente(2)},
                   {},
                   ""},
        CasoFusion{"SecondChangeStartsFromTheFirst",
                   std::vector{cliente(1), cliente(2), cliente(3)},
                   {mov('M', 2, "Uno"), mov('M', 2, "Dos")},
                   {cliente(1), cliente(2, "Dos"), cliente(3)},
                   {},
                   ""},
        CasoFusion{"ChangeThenDeleteLogsTheChangedClient",
                   std::vector{cliente(1), cliente(2), cliente(3)},
                   {mov('M', 2, "Uno"), mov('B', 2, "Mov")},
                   {cliente(1), cliente(3)},
                   {cliente(2, "Uno")},
                   "Dando de baja..."},
        CasoFusion{"DeleteThenChangeReportsTheChange",
                   std::vector{cliente(1), cliente(2)},
                   {mov('B', 2, "Mov"), mov('M', 2, "Tarde")},
                   {cliente(1)},
                   {cliente(2)},
                   "Dando de baja...Error: El cliente no existe."},
        CasoFusion{"AdditionOfACodeOnFileAfterAChangeIsADuplicate",
                   std::vector{cliente(1), cliente(2)},
                   {mov('M', 2, "Uno"), mov('A', 2, "Otro")},
                   {cliente(1), cliente(2, "Uno")},
                   {},
                   "Error cliente duplicado."},
        CasoFusion{"AdditionThenChangeOfANewCode",
                   std::vector{cliente(1)},
                   {mov('A', 5), mov('M', 5, "Otro")},
                   {cliente(1), cliente(5, "Otro")},
                   {},
                   alta(5)},
        CasoFusion{"AdditionThenDeleteOfANewCode",
                   std::vector{cliente(1), cliente(9)},
                   {mov('A', 5), mov('M', 5, "Otro"), mov('B', 5, "Mov")},
                   {cliente(1), cliente(9)},
                   {cliente(5, "Otro")},
                   "Dando de baja..."},
        CasoFusion{"DuplicateAdditionKeepsTheMaster",
                   std::vector{cliente(1, "Viejo")},
                   {mov('A', 1, "Nuevo")},
                   {cliente(1, "Viejo")},
                   {},
                   "Error cliente duplicado."},
        CasoFusion{"AdditionsBeforeTheFirstMasterRecord",
                   std::vector{cliente(10), cliente(20)},
                   {mov('A', 1), mov('A', 3), mov('A', 5)},
                   {cliente(1), cliente(3), cliente(5), cliente(10), cliente(20)},
                   {},
                   ""},
        CasoFusion{"DeleteOfMissingCode",
                   std::vector{cliente(1), cliente(3)},
                   {mov('B', 2)},
                   {cliente(1), cliente(3)},
                   {},
                   "Error: El cliente no existe."},
        CasoFusion{"EmptyMovementFileOnlyCopies", std::vector{cliente(1)}, {}, {cliente(1)}, {}, ""},
        // A first run passes over movements that find no client, silently.
        CasoFusion{"FirstRunAppliesTheMovementsOfEachCodeInTurn",
                   std::nullopt,
                   {mov('A', 1), mov('B', 1, "Mov"), mov('A', 2), mov('M', 2, "Otro"), mov('M', 3)},
                   {cliente(2, "Otro")},
                   {cliente(1)},
                   alta(1) + "Dando de baja..." + alta(2)}),
    [](const auto& p) { return std::string(p.param.nombre); });

TEST_F(Zunda, DeletedClientsAreAppendedToTheLog) {
    poner("clientes.dat", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.log", maestro_de({cliente(7)}));
    poner("clientes.mov", movimientos_de({mov('B', 1, "Mov")}));
    EXPECT_EQ(zunda().status, 0);
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(7), cliente(1)}));
}

// A log with a torn end (damage from outside) would shift every client
// logged after it: the end is kept in clientes.res and the new deletion
// starts on a whole record.
TEST_F(Zunda, TornEndOfTheLogIsSetAsideBeforeTheDeletedClient) {
    poner("clientes.dat", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.log", con_cola(maestro_de({cliente(7)}), 9));
    poner("clientes.mov", movimientos_de({mov('B', 1, "Mov")}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(
        r.output,
        "Dando de baja...Aviso: el final de clientes.log estaba dañado y se ha guardado en clientes.res.");
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(7), cliente(1)}));
    EXPECT_EQ(contenido("clientes.res"), Bytes(9, 0));
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
}

TEST_F(Zunda, NoMovementsIsNothingToDo) {
    poner("clientes.dat", maestro_de({cliente(1)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "No hay movimientos.");
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1)}));
    EXPECT_FALSE(contenido("clientes.log"));
}

// Inputs that would lose or garble clients: refused, every file as it was.
struct CasoRechazo {
    const char* nombre;
    Bytes maestro, movimientos;
    std::string mensaje;
};
void PrintTo(const CasoRechazo& caso, std::ostream* os) { *os << caso.nombre; }

class Rechazo : public Zunda, public ::testing::WithParamInterface<CasoRechazo> {};

TEST_P(Rechazo, LeavesEveryFileAsItWas) {
    const CasoRechazo& caso = GetParam();
    poner("clientes.dat", caso.maestro);
    poner("clientes.mov", caso.movimientos);
    auto r = zunda();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, caso.mensaje);
    EXPECT_EQ(contenido("clientes.dat"), caso.maestro);
    EXPECT_EQ(contenido("clientes.mov"), caso.movimientos);
    EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.dat", "clientes.lck", "clientes.mov"}));
}

INSTANTIATE_TEST_SUITE_P(
    Entradas, Rechazo,
    ::testing::Values(
        CasoRechazo{"UnsortedMovements", maestro_de({cliente(1)}), movimientos_de({mov('A', 5), mov('A', 3)}),
                    "Error: los movimientos no están ordenados."},
        // 256 before 2: the low bytes alone would seem in order.
        CasoRechazo{"UnsortedCodes", maestro_de({cliente(1)}), movimientos_de({mov('A', 256), mov('A', 2)}),
                    "Error: los movimientos no están ordenados."},
        // The deletion veltris confirmed would find no client.
        CasoRechazo{"UnsortedMaster", maestro_de({cliente(1), cliente(5), cliente(3)}),
                    movimientos_de({mov('B', 3)}), "Error: el fichero de clientes no está ordenado."},
        CasoRechazo{"MasterWithACodeTwice", con_cola(maestro_de({cliente(1), cliente(2), cliente(2)}), 9),
                    movimientos_de({mov('B', 2)}), "Error: el fichero de clientes no está ordenado."},
        // A zero-filled area, after a torn end that stays too.
        CasoRechazo{"MovementOfTypeNul", maestro_de({cliente(1)}),
                    con_cola(unidos(unidos(movimientos_de({mov('A', 2)}), Bytes(TAM_MOVI, 0)),
                                    movimientos_de({mov('A', 3)})),
                             5),
                    "Error: el movimiento 2 está dañado."},
        CasoRechazo{"MovementCodeZero", maestro_de({cliente(1)}), movimientos_de({mov('A', 0)}),
                    "Error: el movimiento 1 está dañado."},
        CasoRechazo{"MovementCodePastTheLast", maestro_de({cliente(1)}),
                    movimientos_de({mov('A', 2), mov('A', 3), mov('A', 32000)}),
                    "Error: el movimiento 3 está dañado."},
        CasoRechazo{"MovementCodeNegative", maestro_de({cliente(1)}),
                    movimientos_de({mov('A', -5), mov('B', 1)}), "Error: el movimiento 1 está dañado."}),
    [](const auto& p) { return std::string(p.param.nombre); });

// A FIFO or a folder in place of any client file would hold the run (a FIFO
// without a writer) or could not be read or replaced: refused before
// anything changes, as a file that cannot be opened.
TEST_F(Zunda, NoFileInPlaceOfAClientFileIsRefused) {
    const Bytes dat = maestro_de({cliente(1)}), movs = movimientos_de({mov('A', 2)});
    for (const char* nombre :
         {"clientes.mov", "clientes.dat", "clientes.tmp", "clientes.log", "clientes.res"}) {
        for (bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(nombre) + (fifo ? " a FIFO" : " a folder"));
            vaciar();
            if (std::strcmp(nombre, "clientes.dat") != 0) poner("clientes.dat", dat);
            if (std::strcmp(nombre, "clientes.mov") != 0) poner("clientes.mov", movs);
            ASSERT_TRUE(fifo ? ::mkfifo(fichero(nombre).c_str(), 0600) == 0
                             : fs::create_directory(fichero(nombre)));
            const std::vector<std::string> antes = quedan();
            auto r = zunda();
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.output, "Error: no se puede actualizar el fichero de clientes.");
            EXPECT_TRUE(fifo ? fs::is_fifo(fichero(nombre)) : fs::is_directory(fichero(nombre)));
            if (std::strcmp(nombre, "clientes.dat") != 0) {
                EXPECT_EQ(contenido("clientes.dat"), dat);
            }
            if (std::strcmp(nombre, "clientes.mov") != 0) {
                EXPECT_EQ(contenido("clientes.mov"), movs);
            }
            std::vector<std::string> despues = antes;
            despues.insert(std::lower_bound(despues.begin(), despues.end(), "clientes.lck"), "clientes.lck");
            EXPECT_EQ(quedan(), despues);
        }
    }
}

TEST_F(Zunda, UnfinishedMergeIsRunAgainFromTheOldMaster) {
    // The state a crash leaves halfway: old master as clientes.tmp, a torn
    // new master, the movements still there.
    poner("clientes.tmp", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.dat", con_cola(maestro_de({cliente(1)}), 10));
    poner("clientes.mov", movimientos_de({mov('B', 1, "Mov"), mov('A', 3)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2), cliente(3)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(1)}));
    EXPECT_FALSE(contenido("clientes.tmp"));
    EXPECT_FALSE(contenido("clientes.mov"));
}

// The crash harness: a fault at every change zunda makes, and a failed read
// at every read, then a clean run.
struct CasoCaida {
    const char* nombre;
    std::optional<std::vector<clientes>> maestro;
    std::vector<movi> movimientos;
    std::vector<clientes> resultado;
    std::vector<clientes> borrados;
    std::vector<clientes> historico = {}; // the log before the run
};
void PrintTo(const CasoCaida& caso, std::ostream* os) { *os << caso.nombre; }

class Caida : public Zunda, public ::testing::WithParamInterface<CasoCaida> {};

TEST_P(Caida, NoClientIsLostAtAnyStep) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const CasoCaida& caso = GetParam();
    auto preparar = [&] {
        vaciar();
        if (caso.maestro) poner("clientes.dat", maestro_de(*caso.maestro));
        poner("clientes.mov", movimientos_de(caso.movimientos));
        if (!caso.historico.empty()) poner("clientes.log", maestro_de(caso.historico));
    };
    preparar();
    const crashtest::Run contado = crashtest::count_steps({SUITE_BIN_DIR "/zunda"}, entorno());
    ASSERT_GT(contado.steps, 4);
    ASSERT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));

    const Bytes previo = caso.maestro ? maestro_de(*caso.maestro) : Bytes{};
    auto comprobar = [&](crashtest::Fault fallo, int paso) {
        const crashtest::Run r = zunda(fallo, paso);
        ASSERT_TRUE(r.faulted);
        if (fallo != crashtest::Fault::kill && r.status != 0) {
            // A failed run says so and leaves the old master under one of
            // its two names, or the new one complete. (A failed read may
            // also come while the program is loaded or starts, and end it
            // in the loader's or the runtime's own way.)
            if (fallo != crashtest::Fault::fail_read) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.output.find("Error: no se puede actualizar el fichero de clientes."),
                          std::string::npos);
            }
            auto dat = contenido("clientes.dat"), tmp = contenido("clientes.tmp");
            bool viejo = (caso.maestro ? dat == previo : !dat) || tmp == previo;
            EXPECT_TRUE(viejo || dat == maestro_de(caso.resultado));
        }
        auto otra = zunda();
        EXPECT_EQ(otra.status, 0) << otra.output;
        EXPECT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));
        EXPECT_FALSE(contenido("clientes.tmp"));
        EXPECT_FALSE(contenido("clientes.mov"));
        // Each deleted client is logged exactly once, after what the log
        // held before; nothing of the run is left behind.
        std::vector<clientes> log = caso.historico;
        log.insert(log.end(), caso.borrados.begin(), caso.borrados.end());
        if (log.empty())
            EXPECT_FALSE(contenido("clientes.log"));
        else
            EXPECT_EQ(contenido("clientes.log"), maestro_de(log));
        EXPECT_FALSE(contenido("clientes.lgn"));
        EXPECT_FALSE(contenido("clientes.res"));
    };
    crashtest::at_every_step(contado,
                             {crashtest::Fault::kill, crashtest::Fault::fail_once, crashtest::Fault::fail_all,
                              crashtest::Fault::fail_read},
                             preparar, comprobar);
}

INSTANTIATE_TEST_SUITE_P(
    Pasos, Caida,
    ::testing::Values(
        CasoCaida{"Merge",
                  std::vector{cliente(2), cliente(3), cliente(4), cliente(5)},
                  {mov('A', 1), mov('B', 3, "Mov"), mov('M', 4, "Cambio"), mov('B', 5, "Mov"), mov('A', 9)},
                  {cliente(1), cliente(2), cliente(4, "Cambio"), cliente(9)},
                  {cliente(3), cliente(5)},
                  {cliente(7)}},
        CasoCaida{"FirstRun", std::nullopt, {mov('A', 1), mov('A', 2)}, {cliente(1), cliente(2)}, {}},
        CasoCaida{"FirstRunWithADeletion",
                  std::nullopt,
                  {mov('A', 1), mov('A', 2), mov('B', 2, "Mov")},
                  {cliente(1)},
                  {cliente(2)}}),
    [](const auto& p) { return std::string(p.param.nombre); });

// A torn last movement (an append cut short, never confirmed) is cut off,
// and the whole ones are merged.
TEST_F(Zunda, TornLastMovementIsCutAndTheRestMerged) {
    // A record cut short, or whole records of zeros an unconfirmed append
    // left (the room a power cut gave the file, its data never written).
    Bytes ceros = unidos(movimientos_de({mov('A', 2)}), Bytes(2 * TAM_MOVI, 0));
    ceros[TAM_MOVI + 30] = 'x'; // a later sector of the append reached the disk, not the first
    for (const Bytes& mov_roto : {con_cola(movimientos_de({mov('A', 2)}), 62), ceros}) {
        poner("clientes.dat", maestro_de({cliente(1)}));
        poner("clientes.mov", mov_roto);
        auto r = zunda();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1), cliente(2)}));
        EXPECT_FALSE(contenido("clientes.mov"));
    }
}

// A master that is not a whole number of records: its whole records are the
// clients, the torn end is kept in clientes.res (appended, never replaced),
// and the user is told once.
TEST_F(Zunda, TornEndOfTheMasterIsSetAsideAndSaidOnce) {
    const std::string AVISO =
        "Aviso: el final de clientes.dat estaba dañado y se ha guardado en clientes.res.";
    Bytes cola1 = {'u', 'n', 'o'}, cola2 = {'d', 'o', 's', 0};
    Bytes dat = maestro_de({cliente(1), cliente(2)});
    dat.insert(dat.end(), cola1.begin(), cola1.end());
    poner("clientes.dat", dat);
    poner("clientes.mov", movimientos_de({mov('B', 1, "Mov")}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, AVISO + "Dando de baja...");
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(1)}));
    EXPECT_EQ(contenido("clientes.res"), cola1);

    // Said once: a sound master says nothing more.
    EXPECT_EQ(zunda().output, "No hay movimientos.");

    // A later torn end is added after the first.
    dat = maestro_de({cliente(2)});
    dat.insert(dat.end(), cola2.begin(), cola2.end());
    poner("clientes.dat", dat);
    r = zunda();
    EXPECT_EQ(r.output, AVISO + "No hay movimientos.");
    Bytes ambas = cola1;
    ambas.insert(ambas.end(), cola2.begin(), cola2.end());
    EXPECT_EQ(contenido("clientes.res"), ambas);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
}

// A clientes.tmp with no movements is never a merge to run again: beside a
// master it never takes the master's place (however it looks), alone it is
// the master, checked as one.
struct CasoTemporal {
    const char* nombre;
    std::optional<Bytes> maestro;
    Bytes temporal;
    std::optional<Bytes> resultado;
    std::optional<Bytes> apartado;
};
void PrintTo(const CasoTemporal& caso, std::ostream* os) { *os << caso.nombre; }

class Temporal : public Zunda, public ::testing::WithParamInterface<CasoTemporal> {};

TEST_P(Temporal, WithoutMovementsNeverReplacesAMaster) {
    const CasoTemporal& caso = GetParam();
    if (caso.maestro) poner("clientes.dat", *caso.maestro);
    poner("clientes.tmp", caso.temporal);
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contenido("clientes.dat"), caso.resultado);
    EXPECT_FALSE(contenido("clientes.tmp"));
    EXPECT_EQ(contenido("clientes.res"), caso.apartado);
}

const Bytes DOS = maestro_de({cliente(1), cliente(2)});

INSTANTIATE_TEST_SUITE_P(
    Estados, Temporal,
    ::testing::Values(CasoTemporal{"EmptyBesideAMaster", DOS, {}, DOS, std::nullopt},
                      CasoTemporal{"TornBesideAMaster", DOS, con_cola(maestro_de({cliente(1)}), 5), DOS,
                                   std::nullopt},
                      CasoTemporal{"LargerBesideAMaster", maestro_de({cliente(1)}), DOS,
                                   maestro_de({cliente(1)}), std::nullopt},
                      CasoTemporal{"AloneIsTheMaster", std::nullopt, con_cola(DOS, 5), DOS, Bytes(5, 0)},
                      CasoTemporal{"EmptyAloneIsNoMaster", std::nullopt, {}, std::nullopt, std::nullopt}),
    [](const auto& p) { return std::string(p.param.nombre); });

// An empty clientes.tmp (the stand-in of a first run) beside a master that
// no first run could have begun: the master is kept and merged.
TEST_F(Zunda, EmptyStandInBesideAMasterOfOtherClientsKeepsTheMaster) {
    poner("clientes.tmp", {});
    poner("clientes.dat", DOS);
    poner("clientes.mov", movimientos_de({mov('A', 3)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, alta(3));
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1), cliente(2), cliente(3)}));
    EXPECT_FALSE(contenido("clientes.tmp"));
}

// A first run that stopped half way is run again as a first run: only the
// additions are shown, a change or deletion of a code never added is passed
// over without a key wait, and no log is made when nobody was deleted.
TEST_F(Zunda, InterruptedFirstRunIsRunAgainAsOne) {
    poner("clientes.tmp", {});
    poner("clientes.dat", con_cola(maestro_de({cliente(1)}), 20));
    poner("clientes.mov", movimientos_de({mov('A', 1), mov('A', 2), mov('M', 7, "Mov"), mov('B', 8, "Mov")}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, alta(1) + alta(2));
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1), cliente(2)}));
    EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.dat", "clientes.lck"}));
}

// A run stopped after its merge was decided (the movements gone) is
// finished, not run again: the new log takes its place, the old master goes.
TEST_F(Zunda, DecidedMergeIsFinished) {
    poner("clientes.tmp", DOS);
    poner("clientes.dat", maestro_de({cliente(2)}));
    poner("clientes.log", maestro_de({cliente(7)}));
    poner("clientes.lgn", maestro_de({cliente(7), cliente(1)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(7), cliente(1)}));
    EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.dat", "clientes.lck", "clientes.log"}));
}

// With no drive K to be had (none named, and the home folder no place to
// make one) or no files folder in it, zunda says so, naming the folder:
// not that a client file leads out of the drive.
TEST_F(Zunda, AMissingFolderIsNamedWithWhy) {
    testsupport::write_file(raiz / "casa", "x");
    auto r = testsupport::run(
        {SUITE_BIN_DIR "/zunda", {}, {"VPC_DRIVE_K", "XDG_DATA_HOME", "HOME=" + (raiz / "casa").string()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: no se puede crear la carpeta de la unidad K, " +
                         (raiz / "casa/.local/share/dalvent/k").string() +
                         " (una parte de la ruta no es una carpeta).");
    fs::remove_all(raiz / "files");
    r = testsupport::run({SUITE_BIN_DIR "/zunda", {}, entorno()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: la carpeta " + (raiz / "files").string() + " no existe.");
}

// A client file whose name leads out of the drive (a link elsewhere) is
// refused before anything changes.
TEST_F(Zunda, MasterLinkedOutsideTheDriveIsRefused) {
    const fs::path fuera = carpeta / "fuera";
    testsupport::write_file(fuera / "otro.dat", DOS);
    fs::create_symlink(fuera / "otro.dat", fichero("clientes.dat"));
    poner("clientes.mov", movimientos_de({mov('A', 3)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Error: un fichero de clientes apunta fuera de la unidad K.");
    EXPECT_EQ(testsupport::read_file(fuera / "otro.dat"), DOS);
    EXPECT_EQ(contenido("clientes.mov"), movimientos_de({mov('A', 3)}));
    EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.dat", "clientes.lck", "clientes.mov"}));
}

// Two zunda started at once on the same files: one merges, the other waits
// for it and finds nothing left to do; each deleted client is logged once.
TEST_F(Zunda, TwoAtOnceLogEachDeletedClientOnce) {
    std::vector<clientes> todos, quedan_, borrados;
    std::vector<movi> bajas;
    for (int16_t c = 1; c <= 60; ++c) {
        todos.push_back(cliente(c));
        if (c % 2) {
            bajas.push_back(mov('B', c, "Mov"));
            borrados.push_back(cliente(c));
        } else {
            quedan_.push_back(cliente(c));
        }
    }
    std::string dando;
    for (size_t i = 0; i < bajas.size(); ++i) dando += "Dando de baja...";
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        SCOPED_TRACE("round " + std::to_string(vuelta));
        vaciar();
        poner("clientes.dat", maestro_de(todos));
        poner("clientes.mov", movimientos_de(bajas));
        crashtest::Run a, b;
        std::thread uno([&] { a = zunda(); });
        std::thread otro([&] { b = zunda(); });
        uno.join();
        otro.join();
        EXPECT_EQ(a.status, 0) << a.output;
        EXPECT_EQ(b.status, 0) << b.output;
        std::vector<std::string> salidas = {a.output, b.output};
        std::sort(salidas.begin(), salidas.end());
        EXPECT_EQ(salidas, (std::vector<std::string>{dando, "No hay movimientos."}));
        EXPECT_EQ(contenido("clientes.dat"), maestro_de(quedan_));
        EXPECT_EQ(contenido("clientes.log"), maestro_de(borrados));
        EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.dat", "clientes.lck", "clientes.log"}));
    }
}

// While another program holds the files, zunda waits a bounded time, then
// says they are busy and ends with status 1, every file as it was.
TEST_F(Zunda, FilesHeldByAnotherProgramAreBusy) {
    poner("clientes.dat", DOS);
    poner("clientes.mov", movimientos_de({mov('B', 1)}));
    ::setenv("VPC_DRIVE_K", raiz.c_str(), 1);
    pc::FileLock ocupado = cerrojo_clientes();
    ASSERT_TRUE(ocupado.held());
    auto r = zunda();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Error: los ficheros de clientes están ocupados.");
    EXPECT_EQ(contenido("clientes.dat"), DOS);
    EXPECT_EQ(contenido("clientes.mov"), movimientos_de({mov('B', 1)}));

    // Run under a loan of that lock (as veltris runs it), it merges at once.
    pc::LockLoan prestamo(ocupado);
    r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
}

// A lock file that cannot be used (a folder, a dangling link, a FIFO in its
// place) is no lock another program holds: zunda says what is wrong with it
// at once and ends with status 1, every file as it was.
TEST_F(Zunda, ALockFileThatCannotBeUsedStopsTheRunNamingIt) {
    const fs::path lck = fichero("clientes.lck");
    for (const auto& [nombre, hacer] : testsupport::unusable_lock_files()) {
        fs::remove_all(lck);
        hacer(lck);
        poner("clientes.dat", DOS);
        poner("clientes.mov", movimientos_de({mov('B', 1)}));
        auto r = zunda();
        EXPECT_EQ(r.status, 1) << nombre;
        EXPECT_EQ(r.output, "Error: clientes.lck no es un fichero.") << nombre;
        EXPECT_EQ(contenido("clientes.dat"), DOS) << nombre;
        EXPECT_EQ(contenido("clientes.mov"), movimientos_de({mov('B', 1)})) << nombre;
        EXPECT_FALSE(fs::exists(fichero("nada"))) << nombre;
    }
}

// A torn end is cut off the master only once clientes.res holds it, and
// clientes.res only ever grows: whatever change fails or read gives out,
// the torn bytes are in the master or at the end of clientes.res, the
// warning is never shown while they are not kept, and the next run keeps
// them exactly once.
TEST_F(Zunda, TornEndIsCutOnlyOnceKeptWhateverFails) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const std::string AVISO = "se ha guardado en clientes.res";
    const Bytes antes = {'a', 'n', 't'}, cola = {'u', 'n', 'o'};
    Bytes dat = maestro_de({cliente(1)});
    dat.insert(dat.end(), cola.begin(), cola.end());
    auto preparar = [&] {
        vaciar();
        poner("clientes.dat", dat);
        poner("clientes.res", antes);
    };
    auto termina_en = [](const std::optional<Bytes>& b, const Bytes& fin) {
        return b && b->size() >= fin.size() &&
               std::equal(fin.begin(), fin.end(), b->end() - long(fin.size()));
    };
    Bytes ambos = antes;
    ambos.insert(ambos.end(), cola.begin(), cola.end());
    preparar();
    const crashtest::Run contado = crashtest::count_steps({SUITE_BIN_DIR "/zunda"}, entorno());
    ASSERT_EQ(contenido("clientes.res"), ambos);
    auto comprobar = [&](crashtest::Fault fallo, int paso) {
        const crashtest::Run r = zunda(fallo, paso);
        auto res = contenido("clientes.res");
        ASSERT_TRUE(res && res->size() >= antes.size());
        EXPECT_TRUE(std::equal(antes.begin(), antes.end(), res->begin()));
        const bool guardada = termina_en(res, cola);
        EXPECT_TRUE(guardada || termina_en(contenido("clientes.dat"), cola));
        if (r.output.find(AVISO) != std::string::npos) {
            EXPECT_TRUE(guardada) << r.output;
        }
        auto otra = zunda();
        EXPECT_EQ(otra.status, 0) << otra.output;
        EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1)}));
        EXPECT_EQ(contenido("clientes.res"), ambos);
    };
    crashtest::at_every_step(
        contado, {crashtest::Fault::fail_once, crashtest::Fault::fail_all, crashtest::Fault::fail_read},
        preparar, comprobar);
}

// A torn end clientes.res already ends with is not kept twice; one that
// only shares its first byte with that end is a new end, and is added.
TEST_F(Zunda, TornEndSharingItsFirstByteWithTheLastKeptIsAdded) {
    Bytes dat = maestro_de({cliente(1)});
    for (uint8_t b : {'u', 'n', 'o'}) dat.push_back(b);
    poner("clientes.dat", dat);
    poner("clientes.res", {'u', 'x', 'x'});
    EXPECT_EQ(zunda().status, 0);
    EXPECT_EQ(contenido("clientes.res"), (Bytes{'u', 'x', 'x', 'u', 'n', 'o'}));
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(1)}));
}

// A change zunda cannot make is never passed over: with any one change
// failing, the run says so and ends with status 1, from a fresh merge
// with deletions and from the state a stopped run leaves behind.
TEST_F(Zunda, EveryFailedChangeIsReported) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, Bytes>>>> casos = {
        {"merge",
         {{"clientes.dat", maestro_de({cliente(1), cliente(2), cliente(3)})},
          {"clientes.log", maestro_de({cliente(7)})},
          {"clientes.mov", movimientos_de({mov('B', 1, "Mov"), mov('M', 2, "Cambio"), mov('A', 9)})}}},
        {"stopped run",
         {{"clientes.tmp", maestro_de({cliente(1), cliente(2)})},
          {"clientes.dat", con_cola(maestro_de({cliente(1)}), 10)},
          {"clientes.lgn", maestro_de({cliente(1)})},
          {"clientes.mov", movimientos_de({mov('B', 1, "Mov")})}}},
        {"torn ends",
         {{"clientes.dat", con_cola(maestro_de({cliente(1), cliente(2)}), 5)},
          {"clientes.log", con_cola(maestro_de({cliente(7)}), 9)},
          {"clientes.mov", con_cola(movimientos_de({mov('B', 1, "Mov")}), 30)}}},
    };
    auto comprobar = [&](crashtest::Fault fallo, int paso) {
        const crashtest::Run r = zunda(fallo, paso);
        ASSERT_TRUE(r.faulted);
        EXPECT_EQ(r.status, 1) << r.output;
    };
    for (const auto& [nombre, ficheros] : casos) {
        auto preparar = [&, &ficheros = ficheros] {
            vaciar();
            for (const auto& [f, b] : ficheros) poner(f, b);
        };
        SCOPED_TRACE(nombre);
        preparar();
        const crashtest::Run contado = crashtest::count_steps({SUITE_BIN_DIR "/zunda"}, entorno());
        ASSERT_NO_FATAL_FAILURE(
            crashtest::at_every_step(contado, {crashtest::Fault::fail_once}, preparar, comprobar));
    }
}

// A clientes.dat beside a stopped run's old master that holds a client
// neither that master nor a movement has is no half-made master of ours:
// it is kept in clientes.res, said, and the merge runs from the old master.
TEST_F(Zunda, ForeignFileInPlaceOfTheNewMasterIsSetAside) {
    const Bytes ajeno = maestro_de({cliente(50)});
    poner("clientes.tmp", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.dat", ajeno);
    poner("clientes.mov", movimientos_de({mov('B', 1, "Mov")}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "Aviso: clientes.dat no era de una actualización a medias y se ha guardado en "
                        "clientes.res.Dando de baja...");
    EXPECT_EQ(contenido("clientes.res"), ajeno);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(1)}));
}

// Codes out of order by one alone are refused as well.
INSTANTIATE_TEST_SUITE_P(Vecinos, Rechazo,
                         ::testing::Values(CasoRechazo{"NeighbourCodesOutOfOrder", maestro_de({cliente(1)}),
                                                       movimientos_de({mov('A', 5), mov('A', 4)}),
                                                       "Error: los movimientos no están ordenados."}),
                         [](const auto& p) { return std::string(p.param.nombre); });

} // namespace
