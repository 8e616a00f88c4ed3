// zunda run as a program on a folder of client files: the merge cases with
// the files and console text they give, the inputs it refuses, and a crash
// at every change it makes to its files, after which one more run must end
// with every client in place.
#include "clientes.h"
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

clientes cliente(int16_t codigo, const char* nombre = nullptr)
{
    clientes c{};
    c.codigo = codigo;
    std::string n = nombre ? nombre : "Nom" + std::to_string(codigo);
    std::strncpy(c.nombre, n.c_str(), 9);
    std::strcpy(c.apellidos, ("Ape" + std::to_string(codigo)).c_str());
    std::strcpy(c.direccion, ("Dir" + std::to_string(codigo)).c_str());
    std::strcpy(c.telefono, ("Tel" + std::to_string(codigo)).c_str());
    return c;
}

movi mov(char tipo, int16_t codigo, const char* nombre = nullptr)
{
    return movimiento(tipo, cliente(codigo, nombre));
}

Bytes maestro_de(const std::vector<clientes>& v) { return codificar(v); }

Bytes movimientos_de(const std::vector<movi>& v) { return codificar(v); }

// What zunda prints for an addition it shows (clrscr prints nothing on a pipe).
std::string alta(int16_t codigo)
{
    std::string n = std::to_string(codigo);
    return n + " \nNom" + n + " \nApe" + n + " \nDir" + n + " \nTel" + n;
}

class Zunda : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(raiz / "files"); }

    fs::path fichero(const char* nombre) const { return raiz / "files" / nombre; }
    void poner(const char* nombre, const Bytes& b) const { testsupport::write_file(fichero(nombre), b); }
    // The bytes of a file; nullopt when it does not exist.
    std::optional<Bytes> contenido(const char* nombre) const
    {
        return testsupport::read_file(fichero(nombre));
    }
    std::vector<std::string> entorno() const { return {"VPC_DRIVE_K=" + raiz.string()}; }
    crashtest::Run zunda(crashtest::Fault fallo = crashtest::Fault::none, int paso = 0) const
    {
        return crashtest::run({SUITE_BIN_DIR "/zunda"}, entorno(), fallo, paso);
    }

    testsupport::Scratch carpeta{"zunda_test"};
    fs::path raiz = carpeta.path();
};

struct CasoFusion {
    const char* nombre;
    std::optional<std::vector<clientes>> maestro; // nullopt: no master file yet
    std::vector<movi> movimientos;
    std::vector<clientes> resultado;
    std::vector<clientes> historico;  // records the log gains
    std::string salida;
};
void PrintTo(const CasoFusion& caso, std::ostream* os) { *os << caso.nombre; }

class Fusion : public Zunda, public ::testing::WithParamInterface<CasoFusion> {};

TEST_P(Fusion, GivesTheMasterLogAndConsoleText)
{
    const CasoFusion& caso = GetParam();
    if (caso.maestro) poner("clientes.dat", maestro_de(*caso.maestro));
    poner("clientes.mov", movimientos_de(caso.movimientos));
    poner("clientes.cdg", {9, 0});

    auto r = zunda();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, caso.salida);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));
    if (caso.maestro)
        EXPECT_EQ(contenido("clientes.log"), maestro_de(caso.historico));
    else
        EXPECT_FALSE(contenido("clientes.log"));
    EXPECT_FALSE(contenido("clientes.mov"));
    EXPECT_FALSE(contenido("clientes.tmp"));
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{9, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Fusion,
    ::testing::Values(
        CasoFusion{"DeleteAndAddAfterTheMaster",
                   std::vector{cliente(1), cliente(2), cliente(3)},
                   {mov('B', 2), mov('A', 4)},
                   {cliente(1), cliente(3), cliente(4)},
                   {cliente(2)},
                   "Dando de baja..." + alta(4)},
        CasoFusion{"ChangeKeepsCodeTakesTexts",
                   std::vector{cliente(1), cliente(2)},
                   {mov('M', 1, "Nuevo")},
                   {cliente(1, "Nuevo"), cliente(2)},
                   {},
                   ""},
        CasoFusion{"SecondChangeOfOneCodeIsNotAClient",
                   std::vector{cliente(1), cliente(2), cliente(3)},
                   {mov('M', 2, "Uno"), mov('M', 2, "Dos")},
                   {cliente(1), cliente(2, "Uno"), cliente(3)},
                   {},
                   "Error: El cliente no existe."},
        CasoFusion{"SecondAdditionOfOneCodeIsWrittenAgain",
                   std::vector{cliente(1), cliente(2)},
                   {mov('M', 2, "Uno"), mov('A', 2)},
                   {cliente(1), cliente(2, "Uno"), cliente(2)},
                   {},
                   alta(2)},
        CasoFusion{"AdditionThenChangeOfANewCode",
                   std::vector{cliente(1)},
                   {mov('A', 5), mov('M', 5, "Otro")},
                   {cliente(1), cliente(5)},
                   {},
                   alta(5) + "Error: El cliente no existe."},
        CasoFusion{"DuplicateAdditionKeepsTheMaster",
                   std::vector{cliente(1, "Viejo")},
                   {mov('A', 1, "Nuevo")},
                   {cliente(1, "Viejo")},
                   {},
                   "Error cliente duplicado."},
        CasoFusion{"AdditionsBeforeTheFirstMasterRecord",
                   std::vector{cliente(10), cliente(20)},
                   {mov('A', -3), mov('A', 3), mov('A', 5)},
                   {cliente(-3), cliente(3), cliente(5), cliente(10), cliente(20)},
                   {},
                   ""},
        CasoFusion{"DeleteOfMissingCode",
                   std::vector{cliente(1), cliente(3)},
                   {mov('B', 2)},
                   {cliente(1), cliente(3)},
                   {},
                   "Error: El cliente no existe."},
        CasoFusion{"EmptyMovementFileOnlyCopies",
                   std::vector{cliente(1)},
                   {},
                   {cliente(1)},
                   {},
                   ""},
        CasoFusion{"FirstRunTakesOnlyAdditions",
                   std::nullopt,
                   {mov('A', 1), mov('B', 1), mov('A', 2)},
                   {cliente(1), cliente(2)},
                   {},
                   alta(1) + alta(2)}),
    [](const auto& p) { return std::string(p.param.nombre); });

TEST_F(Zunda, DeletedClientsAreAppendedToTheLog)
{
    poner("clientes.dat", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.log", maestro_de({cliente(7)}));
    poner("clientes.mov", movimientos_de({mov('B', 1)}));
    EXPECT_EQ(zunda().status, 0);
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(7), cliente(1)}));
}

TEST_F(Zunda, NoMovementsIsNothingToDo)
{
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

TEST_P(Rechazo, LeavesEveryFileAsItWas)
{
    const CasoRechazo& caso = GetParam();
    poner("clientes.dat", caso.maestro);
    poner("clientes.mov", caso.movimientos);
    auto r = zunda();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, caso.mensaje);
    EXPECT_EQ(contenido("clientes.dat"), caso.maestro);
    EXPECT_EQ(contenido("clientes.mov"), caso.movimientos);
    EXPECT_FALSE(contenido("clientes.tmp"));
    EXPECT_FALSE(contenido("clientes.log"));
}

Bytes con_cola(Bytes b, size_t n)
{
    b.resize(b.size() + n, 0);
    return b;
}

const std::string DANADOS = "Error: los ficheros de clientes están dañados.";

INSTANTIATE_TEST_SUITE_P(
    Entradas, Rechazo,
    ::testing::Values(
        CasoRechazo{"TornMovement", maestro_de({cliente(1)}),
                    con_cola(movimientos_de({mov('A', 2)}), 62), DANADOS},
        CasoRechazo{"TornMaster", con_cola(maestro_de({cliente(1)}), 1),
                    movimientos_de({mov('A', 2)}), DANADOS},
        CasoRechazo{"UnsortedMovements", maestro_de({cliente(1)}),
                    movimientos_de({mov('A', 5), mov('A', 3)}),
                    "Error: los movimientos no están ordenados."},
        // Signed codes: -1 comes before 1.
        CasoRechazo{"UnsortedSignedCodes", maestro_de({cliente(1)}),
                    movimientos_de({mov('A', 1), mov('A', -1)}),
                    "Error: los movimientos no están ordenados."}),
    [](const auto& p) { return std::string(p.param.nombre); });

TEST_F(Zunda, UnfinishedMergeIsRunAgainFromTheOldMaster)
{
    // The state a crash leaves halfway: old master as clientes.tmp, a torn
    // new master, the movements still there.
    poner("clientes.tmp", maestro_de({cliente(1), cliente(2)}));
    poner("clientes.dat", con_cola(maestro_de({cliente(1)}), 10));
    poner("clientes.mov", movimientos_de({mov('B', 1), mov('A', 3)}));
    auto r = zunda();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({cliente(2), cliente(3)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({cliente(1)}));
    EXPECT_FALSE(contenido("clientes.tmp"));
    EXPECT_FALSE(contenido("clientes.mov"));
}

// The crash harness: a fault at every change zunda makes, then a clean run.
struct CasoCaida {
    const char* nombre;
    std::optional<std::vector<clientes>> maestro;
    std::vector<movi> movimientos;
    std::vector<clientes> resultado;
    std::vector<clientes> borrados;
};
void PrintTo(const CasoCaida& caso, std::ostream* os) { *os << caso.nombre; }

class Caida : public Zunda, public ::testing::WithParamInterface<CasoCaida> {};

TEST_P(Caida, NoClientIsLostAtAnyStep)
{
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const CasoCaida& caso = GetParam();
    auto preparar = [&] {
        fs::remove_all(raiz / "files");
        fs::create_directories(raiz / "files");
        if (caso.maestro) poner("clientes.dat", maestro_de(*caso.maestro));
        poner("clientes.mov", movimientos_de(caso.movimientos));
    };
    preparar();
    const int pasos = crashtest::count_steps({SUITE_BIN_DIR "/zunda"}, entorno()).steps;
    ASSERT_GT(pasos, 4);
    ASSERT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));

    const Bytes previo = caso.maestro ? maestro_de(*caso.maestro) : Bytes{};
    for (auto fallo : {crashtest::Fault::kill, crashtest::Fault::fail_once, crashtest::Fault::fail_all}) {
        for (int paso = 1; paso <= pasos; ++paso) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fallo)) + " at step " +
                         std::to_string(paso));
            preparar();
            auto r = zunda(fallo, paso);
            ASSERT_TRUE(r.faulted);
            if (fallo != crashtest::Fault::kill && r.status != 0) {
                // A failed run says so and leaves the old master under one of
                // its two names, or the new one complete.
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.output.find("Error: no se puede actualizar el fichero de clientes."),
                          std::string::npos);
                auto dat = contenido("clientes.dat"), tmp = contenido("clientes.tmp");
                bool viejo = (caso.maestro ? dat == previo : !dat) || tmp == previo;
                EXPECT_TRUE(viejo || dat == maestro_de(caso.resultado));
            }
            auto otra = zunda();
            EXPECT_EQ(otra.status, 0) << otra.output;
            EXPECT_EQ(contenido("clientes.dat"), maestro_de(caso.resultado));
            EXPECT_FALSE(contenido("clientes.tmp"));
            EXPECT_FALSE(contenido("clientes.mov"));
            // Each deleted client is logged, twice at most.
            Bytes log = contenido("clientes.log").value_or(Bytes{});
            Bytes una = maestro_de(caso.borrados);
            Bytes dos = una;
            dos.insert(dos.end(), una.begin(), una.end());
            EXPECT_TRUE(log == una || log == dos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pasos, Caida,
    ::testing::Values(
        CasoCaida{"Merge",
                  std::vector{cliente(1), cliente(2), cliente(3), cliente(4)},
                  {mov('A', 0), mov('B', 2), mov('M', 3, "Cambio"), mov('A', 9)},
                  {cliente(0), cliente(1), cliente(3, "Cambio"), cliente(4), cliente(9)},
                  {cliente(2)}},
        CasoCaida{"FirstRun", std::nullopt, {mov('A', 1), mov('A', 2)}, {cliente(1), cliente(2)}, {}}),
    [](const auto& p) { return std::string(p.param.nombre); });

} // namespace
