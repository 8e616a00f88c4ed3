// Client codes, movements and the typed-code reading of veltris, on a
// folder of client files.
#include "testsupport.h"
#include "veltris.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The drive mapping is read from the environment: one folder for the process,
// emptied before each test.
const fs::path raiz = fs::temp_directory_path() / ("ficheros_test_" + std::to_string(::getpid()));

class Ficheros : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("VPC_DRIVE_K", raiz.c_str(), 1); }
    static void TearDownTestSuite() { fs::remove_all(raiz); }
    void SetUp() override
    {
        fs::remove_all(raiz);
        fs::create_directories(raiz / "files");
    }
    static fs::path fichero(const char* nombre) { return raiz / "files" / nombre; }
    static void poner(const char* nombre, const Bytes& b) { testsupport::write_file(fichero(nombre), b); }
    static std::optional<Bytes> contenido(const char* nombre)
    {
        return testsupport::read_file(fichero(nombre));
    }
};

const Bytes UN_CLIENTE(TAM_CLIENTE, 0);
const Bytes UN_MOVIMIENTO(TAM_MOVI, 0);

// Master or movement records carrying these codes, their texts empty.
template <typename Registro>
Bytes con_codigos(std::initializer_list<int16_t> codigos)
{
    Bytes b;
    for (int16_t c : codigos) {
        Registro r{};
        r.codigo = c;
        constexpr size_t tam = std::is_same_v<Registro, clientes> ? TAM_CLIENTE : TAM_MOVI;
        uint8_t registro[tam];
        codificar(r, registro);
        b.insert(b.end(), registro, registro + tam);
    }
    return b;
}

struct CasoCodigo {
    const char* nombre;
    std::optional<Bytes> maestro, movimientos, contador;
    int codigo;
    std::optional<Bytes> contador_despues; // the counter file once the code is read
};

void PrintTo(const CasoCodigo& caso, std::ostream* os) { *os << caso.nombre; }

class Codigo : public Ficheros, public ::testing::WithParamInterface<CasoCodigo> {};

TEST_P(Codigo, IsAssignedFromTheFiles)
{
    const CasoCodigo& caso = GetParam();
    if (caso.maestro) poner("clientes.dat", *caso.maestro);
    if (caso.movimientos) poner("clientes.mov", *caso.movimientos);
    if (caso.contador) poner("clientes.cdg", *caso.contador);
    int codigo = 0;
    ASSERT_TRUE(veltris::nuevo_codigo(codigo));
    EXPECT_EQ(codigo, caso.codigo);
    EXPECT_EQ(contenido("clientes.cdg"), caso.contador_despues);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Codigo,
    ::testing::Values(
        CasoCodigo{"NoFilesGivesOneWhateverTheCounter", std::nullopt, std::nullopt, Bytes{50, 0}, 1,
                   Bytes{50, 0}},
        CasoCodigo{"MovementsWithoutCounterCreateItEmpty", std::nullopt, UN_MOVIMIENTO, std::nullopt, 1,
                   Bytes{}},
        CasoCodigo{"MasterAndCounter", UN_CLIENTE, std::nullopt, Bytes{0x29, 0x01}, 0x12A,
                   Bytes{0x29, 0x01}},
        CasoCodigo{"LastCodeGivenOut", UN_CLIENTE, std::nullopt, Bytes{0xFF, 0x7C}, 32000,
                   Bytes{0xFF, 0x7C}},
        // A counter behind the files never hands out a code a client holds.
        CasoCodigo{"CounterBehindTheMaster", con_codigos<clientes>({1, 7, 3}), std::nullopt, Bytes{2, 0}, 8,
                   Bytes{2, 0}},
        CasoCodigo{"DamagedCounterBehindTheMovements", con_codigos<clientes>({1}),
                   con_codigos<movi>({4, 32500, 2}), Bytes{9}, 5, Bytes{9}},
        CasoCodigo{"NegativeCounter", std::nullopt, UN_MOVIMIENTO, Bytes{0xFB, 0xFF}, 1, Bytes{0xFB, 0xFF}}),
    [](const auto& p) { return std::string(p.param.nombre); });

clientes socio(int16_t codigo)
{
    clientes c{};
    c.codigo = codigo;
    std::strcpy(c.nombre, "Ana");
    std::strcpy(c.apellidos, "Mu\xA4oz");
    std::strcpy(c.direccion, "Sol 1");
    std::strcpy(c.telefono, "911");
    return c;
}

Bytes movimiento_de(char tipo, const clientes& c)
{
    Bytes b(TAM_MOVI);
    codificar(movimiento(tipo, c), b.data());
    return b;
}

TEST_F(Ficheros, ConfirmedAdditionWritesMovementThenCounter)
{
    poner("clientes.mov", {});
    ASSERT_TRUE(veltris::grabar_alta(socio(1)));
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('A', socio(1)));
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{1, 0}));
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(raiz / "files"), fs::directory_iterator()), 2);
}

TEST_F(Ficheros, AdditionWhoseCounterCannotBeStoredIsTakenBack)
{
    poner("clientes.mov", movimiento_de('B', socio(3)));
    fs::create_directories(fichero("clientes.cdg") / "x"); // cannot be replaced by a file
    EXPECT_FALSE(veltris::grabar_alta(socio(4)));
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('B', socio(3)));
}

TEST_F(Ficheros, MovementThatCannotBeWrittenSaysSo)
{
    fs::create_directories(fichero("clientes.mov"));
    EXPECT_FALSE(veltris::grabar_movimiento('B', socio(3)));
    EXPECT_FALSE(veltris::grabar_alta(socio(3)));
    EXPECT_FALSE(contenido("clientes.cdg"));
}

TEST_F(Ficheros, TornLastMovementIsCutOffBeforeTheNextOne)
{
    Bytes roto = movimiento_de('B', socio(3));
    roto.insert(roto.end(), 40, 'x'); // an append cut short
    poner("clientes.mov", roto);
    ASSERT_TRUE(veltris::grabar_movimiento('B', socio(5)));
    Bytes esperado = movimiento_de('B', socio(3));
    Bytes quinto = movimiento_de('B', socio(5));
    esperado.insert(esperado.end(), quinto.begin(), quinto.end());
    EXPECT_EQ(contenido("clientes.mov"), esperado);
}

TEST_F(Ficheros, MovementCutShortByAFullDiskIsTakenBack)
{
    const Bytes previo = movimiento_de('B', socio(3));
    poner("clientes.mov", previo);
    // Files may grow only 20 bytes more, as on a disk about to fill up.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit tope = antes;
    tope.rlim_cur = TAM_MOVI + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tope), 0);
    bool grabado = veltris::grabar_movimiento('B', socio(5));
    ::setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_FALSE(grabado);
    EXPECT_EQ(contenido("clientes.mov"), previo);
}

TEST_F(Ficheros, AdditionRefusedAtTheLastCodeOpensNothing)
{
    poner("clientes.dat", UN_CLIENTE);
    poner("clientes.cdg", {0xFF, 0x7C}); // 31999
    veltris::altas_clientes();            // returns before any drawing or key
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{0xFF, 0x7C}));
    EXPECT_FALSE(contenido("clientes.mov"));
}

TEST_F(Ficheros, AfterAnUnfinishedMergeTheClientsAreThoseOfThePreviousMaster)
{
    // zunda stopped after writing client 1 of the new master.
    Bytes previo;
    for (int c : {1, 2, 3}) {
        uint8_t r[TAM_CLIENTE];
        codificar(socio(static_cast<int16_t>(c)), r);
        previo.insert(previo.end(), r, r + TAM_CLIENTE);
    }
    poner("clientes.tmp", previo);
    poner("clientes.dat", Bytes(previo.begin(), previo.begin() + TAM_CLIENTE));
    poner("clientes.mov", movimiento_de('B', socio(2)));
    poner("clientes.cdg", {1, 0}); // a counter behind, as in a copied folder

    std::FILE* f = veltris::abrir_maestro();
    ASSERT_NE(f, nullptr);
    clientes s;
    EXPECT_TRUE(veltris::buscar_cliente(f, 3, s));
    std::fclose(f);
    int codigo = 0;
    ASSERT_TRUE(veltris::nuevo_codigo(codigo));
    EXPECT_EQ(codigo, 4);
}

TEST(Codigos, TypedCodeIsReadAsAtoiWithoutOverflow)
{
    struct { const char* texto; long valor; } casos[] = {
        {"", 0}, {"abc", 0}, {"12", 12}, {"  7x", 7}, {"-3", -3}, {"+8", 8}, {"0012", 12},
        {"65537", 65537}, {"9999999999", 1000000},
    };
    for (const auto& c : casos) EXPECT_EQ(veltris::leer_numero(c.texto), c.valor) << c.texto;
}

TEST(Codigos, CodesOutsideTheRangeAreNeverFound)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (int c : {1, 2, 31999}) escribir(f, socio(static_cast<int16_t>(c)));
    clientes s;
    // 65537 would wrap onto client 1 as a 16-bit number.
    for (long codigo : {0L, -1L, 32000L, 65537L, 1000000L})
        EXPECT_FALSE(veltris::buscar_cliente(f, codigo, s)) << codigo;
    for (long codigo : {1L, 2L, 31999L}) {
        ASSERT_TRUE(veltris::buscar_cliente(f, codigo, s));
        EXPECT_EQ(s.codigo, codigo);
    }
    std::fclose(f);
}

} // namespace
