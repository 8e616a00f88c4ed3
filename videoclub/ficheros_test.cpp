// Client codes, movements and the typed-code reading of veltris, on a
// folder of client files.
#include "testsupport.h"
#include "veltris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The drive mapping is read from the environment: one folder for the process,
// emptied before each test.
const fs::path raiz = testsupport::process_folder("ficheros_test") / "k";

class Movimientos : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("VPC_DRIVE_K", raiz.c_str(), 1); }
    static void TearDownTestSuite() { fs::remove_all(raiz); }
    void SetUp() override {
        fs::remove_all(raiz);
        fs::create_directories(raiz / "files");
    }
    static fs::path fichero(const char* nombre) { return raiz / "files" / nombre; }
    static void poner(const char* nombre, const Bytes& b) { testsupport::write_file(fichero(nombre), b); }
    static std::optional<Bytes> contenido(const char* nombre) {
        return testsupport::read_file(fichero(nombre));
    }
};

const Bytes UN_CLIENTE(TAM_CLIENTE, 0);
const Bytes UN_MOVIMIENTO(TAM_MOVI, 0);

// Master or movement records carrying these codes, their texts empty.
template <typename Registro> Bytes con_codigos(std::initializer_list<int16_t> codigos) {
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

class Codigo : public Movimientos, public ::testing::WithParamInterface<CasoCodigo> {};

TEST_P(Codigo, IsAssignedFromTheFiles) {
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
        CasoCodigo{"MasterAndCounter", UN_CLIENTE, std::nullopt, Bytes{0x29, 0x01}, 0x12A, Bytes{0x29, 0x01}},
        CasoCodigo{"LastCodeGivenOut", UN_CLIENTE, std::nullopt, Bytes{0xFF, 0x7C}, 32000, Bytes{0xFF, 0x7C}},
        // A counter behind the files never hands out a code a client holds.
        CasoCodigo{"CounterBehindTheMaster", con_codigos<clientes>({1, 7, 3}), std::nullopt, Bytes{2, 0}, 8,
                   Bytes{2, 0}},
        CasoCodigo{"LastCodeInTheMasterWithTheCounterBehind", con_codigos<clientes>({5, 31999}), std::nullopt,
                   Bytes{5, 0}, 32000, Bytes{5, 0}},
        CasoCodigo{"DamagedCounterBehindTheMovements", con_codigos<clientes>({1}),
                   con_codigos<movi>({4, 32500, 2}), Bytes{9}, 5, Bytes{9}},
        CasoCodigo{"NegativeCounter", std::nullopt, UN_MOVIMIENTO, Bytes{0xFB, 0xFF}, 1, Bytes{0xFB, 0xFF}},
        // A counter past the last code is damage: the files say where codes stand.
        CasoCodigo{"CounterPastTheLastCode", con_codigos<clientes>({1, 3}), std::nullopt, Bytes{0xFF, 0x7F},
                   4, Bytes{0xFF, 0x7F}},
        CasoCodigo{"CounterJustPastTheLastCode", con_codigos<clientes>({1}), std::nullopt, Bytes{0x00, 0x7D},
                   2, Bytes{0x00, 0x7D}}),
    [](const auto& p) { return std::string(p.param.nombre); });

clientes socio(int16_t codigo) {
    clientes c{};
    c.codigo = codigo;
    std::strcpy(c.nombre, "Ana");
    std::strcpy(c.apellidos, "Mu\xA4oz");
    std::strcpy(c.direccion, "Sol 1");
    std::strcpy(c.telefono, "911");
    return c;
}

Bytes maestro_de(std::initializer_list<clientes> v) { return codificar(std::vector<clientes>(v)); }

Bytes movimiento_de(char tipo, const clientes& c) {
    Bytes b(TAM_MOVI);
    codificar(movimiento(tipo, c), b.data());
    return b;
}

TEST_F(Movimientos, ConfirmedAdditionWritesMovementThenCounter) {
    poner("clientes.mov", {});
    clientes s = socio(1);
    ASSERT_EQ(veltris::grabar_alta(s), veltris::Grabado::hecho);
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('A', socio(1)));
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{1, 0}));
    // Nothing but the two files and the lock file is left in the folder.
    EXPECT_EQ(testsupport::names_in(raiz / "files"),
              (std::vector<std::string>{"clientes.cdg", "clientes.lck", "clientes.mov"}));
}

TEST_F(Movimientos, AdditionWhoseCounterCannotBeStoredIsTakenBack) {
    poner("clientes.mov", movimiento_de('B', socio(3)));
    fs::create_directories(fichero("clientes.cdg") / "x"); // cannot be replaced by a file
    clientes s = socio(4);
    EXPECT_EQ(veltris::grabar_alta(s), veltris::Grabado::fallido);
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('B', socio(3)));
}

TEST_F(Movimientos, MovementThatCannotBeWrittenSaysSo) {
    poner("clientes.dat", maestro_de({socio(3)}));
    fs::create_directories(fichero("clientes.mov"));
    clientes s = socio(3);
    EXPECT_EQ(veltris::grabar_baja(s), veltris::Grabado::fallido);
    s = socio(4);
    EXPECT_EQ(veltris::grabar_alta(s), veltris::Grabado::fallido);
    EXPECT_EQ(contenido("clientes.cdg").value_or(Bytes{}), Bytes{}); // no code stored
}

// A FIFO in place of a client file is no file: it is never waited on (no
// program writes to it), what it should hold counts as unreadable, and
// nothing is written into it.
TEST_F(Movimientos, FifoInPlaceOfAClientFileIsNeverWaitedOn) {
    for (const char* nombre : {"clientes.mov", "clientes.cdg", "clientes.dat", "clientes.tmp"}) {
        SCOPED_TRACE(nombre);
        SetUp();
        poner("clientes.dat", maestro_de({socio(3)}));
        poner("clientes.mov", movimiento_de('M', socio(3)));
        fs::remove(fichero(nombre));
        ASSERT_EQ(::mkfifo(fichero(nombre).c_str(), 0600), 0);
        clientes s{};
        // The master (clientes.tmp while a merge is under way) cannot be
        // read: the client is not found, and an addition still goes in.
        const bool maestro =
            std::strcmp(nombre, "clientes.dat") == 0 || std::strcmp(nombre, "clientes.tmp") == 0;
        EXPECT_EQ(veltris::consultar_socio(3, s),
                  maestro ? veltris::Grabado::no_socio : veltris::Grabado::hecho);
        s = socio(4);
        EXPECT_EQ(veltris::grabar_alta(s), maestro ? veltris::Grabado::hecho : veltris::Grabado::fallido);
        EXPECT_TRUE(fs::is_fifo(fichero(nombre)));
    }
}

TEST_F(Movimientos, TornLastMovementIsCutOffBeforeTheNextOne) {
    poner("clientes.dat", maestro_de({socio(5)}));
    Bytes roto = movimiento_de('B', socio(3));
    roto.insert(roto.end(), 40, 'x'); // an append cut short
    poner("clientes.mov", roto);
    clientes s = socio(5);
    ASSERT_EQ(veltris::grabar_baja(s), veltris::Grabado::hecho);
    Bytes esperado = movimiento_de('B', socio(3));
    Bytes quinto = movimiento_de('B', socio(5));
    esperado.insert(esperado.end(), quinto.begin(), quinto.end());
    EXPECT_EQ(contenido("clientes.mov"), esperado);
}

TEST_F(Movimientos, MovementCutShortByAFullDiskIsTakenBack) {
    poner("clientes.dat", maestro_de({socio(5)}));
    const Bytes previo = movimiento_de('B', socio(3));
    poner("clientes.mov", previo);
    poner("clientes.lck", {});
    // Files may grow only 20 bytes more, as on a disk about to fill up.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit tope = antes;
    tope.rlim_cur = TAM_MOVI + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tope), 0);
    clientes s = socio(5);
    auto grabado = veltris::grabar_baja(s);
    ::setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_EQ(grabado, veltris::Grabado::fallido);
    EXPECT_EQ(contenido("clientes.mov"), previo);
}

TEST_F(Movimientos, AdditionRefusedAtTheLastCodeOpensNothing) {
    poner("clientes.dat", UN_CLIENTE);
    poner("clientes.cdg", {0xFF, 0x7C}); // 31999
    veltris::altas_clientes();           // returns before any drawing or key
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{0xFF, 0x7C}));
    EXPECT_FALSE(contenido("clientes.mov"));
}

TEST_F(Movimientos, AfterAnUnfinishedMergeTheClientsAreThoseOfThePreviousMaster) {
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

TEST_F(Movimientos, PreviousMasterAloneStillHoldsItsCodes) {
    // A merge stopped right after the master became clientes.tmp, and its
    // movements were lost: the next code is still above the clients in it.
    poner("clientes.tmp", con_codigos<clientes>({1, 7}));
    poner("clientes.cdg", {2, 0});
    int codigo = 0;
    ASSERT_TRUE(veltris::nuevo_codigo(codigo));
    EXPECT_EQ(codigo, 8);
}

TEST_F(Movimientos, TheLastCodesAreGivenOutOnceWithTheCounterBehind) {
    poner("clientes.dat", maestro_de({socio(5), socio(31998)}));
    poner("clientes.cdg", {5, 0});
    clientes s = socio(0);
    ASSERT_EQ(veltris::grabar_alta(s), veltris::Grabado::hecho);
    EXPECT_EQ(s.codigo, 31999);
    int codigo = 0;
    EXPECT_EQ(veltris::abrir_alta(codigo), veltris::Grabado::sin_codigo);
    s = socio(0);
    EXPECT_EQ(veltris::grabar_alta(s), veltris::Grabado::sin_codigo);
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('A', socio(31999)));
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{0xFF, 0x7C}));
}

// The last code is a client like any other: the screens find it, with its
// pending movements, and can delete it.
TEST_F(Movimientos, TheLastCodeIsFoundAndCanBeDeleted) {
    poner("clientes.dat", maestro_de({socio(31998), socio(31999)}));
    poner("clientes.cdg", {0xFF, 0x7C});
    clientes s{};
    ASSERT_EQ(veltris::consultar_socio(31999, s), veltris::Grabado::hecho);
    EXPECT_EQ(s.codigo, 31999);
    ASSERT_EQ(veltris::grabar_baja(s), veltris::Grabado::hecho);
    EXPECT_EQ(contenido("clientes.mov"), movimiento_de('B', socio(31999)));
    EXPECT_EQ(veltris::consultar_socio(31999, s), veltris::Grabado::no_socio);
    EXPECT_EQ(veltris::consultar_socio(31998, s), veltris::Grabado::hecho);
}

TEST_F(Movimientos, AnAdditionTakesTheCodeDueWhenItIsConfirmed) {
    // Two add screens opened on one code; the second to confirm gets the next.
    poner("clientes.mov", {});
    int primero = 0, segundo = 0;
    ASSERT_EQ(veltris::abrir_alta(primero), veltris::Grabado::hecho);
    ASSERT_EQ(veltris::abrir_alta(segundo), veltris::Grabado::hecho);
    ASSERT_EQ(primero, segundo);
    clientes a = socio(static_cast<int16_t>(primero)), b = socio(static_cast<int16_t>(segundo));
    ASSERT_EQ(veltris::grabar_alta(a), veltris::Grabado::hecho);
    ASSERT_EQ(veltris::grabar_alta(b), veltris::Grabado::hecho);
    EXPECT_EQ(a.codigo, 1);
    EXPECT_EQ(b.codigo, 2);
}

clientes con_telefono(clientes c, const char* telefono) {
    std::memset(c.telefono, 0, sizeof c.telefono);
    std::strcpy(c.telefono, telefono);
    return c;
}

clientes con_apellidos(clientes c, const char* apellidos) {
    std::memset(c.apellidos, 0, sizeof c.apellidos);
    std::strcpy(c.apellidos, apellidos);
    return c;
}

Bytes bytes_de(const clientes& c) {
    Bytes b(TAM_CLIENTE);
    codificar(c, b.data());
    return b;
}

// The client a screen finds is the master's with the pending movements
// applied in order: a second change starts from the first, a client added
// but not merged yet is found, a deleted one is not.
TEST_F(Movimientos, ScreensSeeTheClientWithItsPendingMovements) {
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    poner("clientes.cdg", {2, 0});
    const unsigned TELEFONO = 1u << 3, APELLIDOS = 1u << 1;

    clientes s{};
    ASSERT_EQ(veltris::consultar_socio(1, s), veltris::Grabado::hecho);
    s = con_telefono(s, "600");
    ASSERT_EQ(veltris::grabar_cambio(s, TELEFONO), veltris::Grabado::hecho);
    ASSERT_EQ(veltris::consultar_socio(1, s), veltris::Grabado::hecho);
    EXPECT_EQ(bytes_de(s), bytes_de(con_telefono(socio(1), "600")));
    s = con_apellidos(s, "Otro");
    ASSERT_EQ(veltris::grabar_cambio(s, APELLIDOS), veltris::Grabado::hecho);
    const clientes ambos = con_apellidos(con_telefono(socio(1), "600"), "Otro");
    ASSERT_EQ(veltris::consultar_socio(1, s), veltris::Grabado::hecho);
    EXPECT_EQ(bytes_de(s), bytes_de(ambos));

    // A change stored from a view taken before another change keeps the
    // other's fields: only the retyped field is written over.
    clientes viejo = socio(1);
    viejo = con_apellidos(viejo, "Tarde");
    ASSERT_EQ(veltris::grabar_cambio(viejo, APELLIDOS), veltris::Grabado::hecho);
    EXPECT_EQ(bytes_de(viejo), bytes_de(con_apellidos(ambos, "Tarde")));

    // Added and not merged: found, and can be deleted; then it is gone.
    clientes nuevo = socio(0);
    ASSERT_EQ(veltris::grabar_alta(nuevo), veltris::Grabado::hecho);
    ASSERT_EQ(nuevo.codigo, 3);
    ASSERT_EQ(veltris::consultar_socio(3, s), veltris::Grabado::hecho);
    s.codigo = 3;
    ASSERT_EQ(veltris::grabar_baja(s), veltris::Grabado::hecho);
    EXPECT_EQ(veltris::consultar_socio(3, s), veltris::Grabado::no_socio);
    s.codigo = 3;
    EXPECT_EQ(veltris::grabar_baja(s), veltris::Grabado::no_socio);
    clientes cambio = socio(3);
    EXPECT_EQ(veltris::grabar_cambio(cambio, TELEFONO), veltris::Grabado::no_socio);

    Bytes esperado;
    for (const movi& m : {movimiento('M', con_telefono(socio(1), "600")), movimiento('M', ambos),
                          movimiento('M', con_apellidos(ambos, "Tarde")), movimiento('A', socio(3)),
                          movimiento('B', socio(3))}) {
        uint8_t r[TAM_MOVI];
        codificar(m, r);
        esperado.insert(esperado.end(), r, r + TAM_MOVI);
    }
    EXPECT_EQ(contenido("clientes.mov"), esperado);
}

// A movement of type NUL amid the others (zeros a power cut left over a
// record) is damage, which zunda refuses to merge: the screens apply it to
// nobody and see the client as the other movements leave it.
TEST_F(Movimientos, ADamagedMovementChangesNobody) {
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    clientes ceros{};
    ceros.codigo = 2;
    Bytes movs = movimiento_de('\0', ceros);
    const Bytes cambio = movimiento_de('M', con_telefono(socio(1), "600"));
    movs.insert(movs.end(), cambio.begin(), cambio.end());
    poner("clientes.mov", movs);
    clientes s{};
    ASSERT_EQ(veltris::consultar_socio(2, s), veltris::Grabado::hecho);
    EXPECT_EQ(bytes_de(s), bytes_de(socio(2)));
    ASSERT_EQ(veltris::consultar_socio(1, s), veltris::Grabado::hecho);
    EXPECT_EQ(bytes_de(s), bytes_de(con_telefono(socio(1), "600")));
}

TEST(Codigos, TypedCodeIsReadAsAtoiWithoutOverflow) {
    struct {
        const char* texto;
        long valor;
    } casos[] = {
        {"", 0},      {"abc", 0},       {"12", 12},
        {"  7x", 7},  {"-3", -3},       {"+8", 8},
        {"0012", 12}, {"65537", 65537}, {"9999999999", 1000000},
    };
    for (const auto& c : casos) EXPECT_EQ(veltris::leer_numero(c.texto), c.valor) << c.texto;
}

TEST(Codigos, CodesOutsideTheRangeAreNeverFound) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Records of code 0 (cleared) and below are on file too, and never found.
    for (int c : {0, 1, -1, 2, 31999}) escribir(f, socio(static_cast<int16_t>(c)));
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

// A client is found by its code alone, whatever its texts hold: empty
// ones, or every field at its full width without a NUL; it comes back byte
// for byte.
TEST(Codigos, AClientIsFoundWhateverItsTexts) {
    clientes vacio{};
    vacio.codigo = 2;
    uint8_t lleno_bytes[TAM_CLIENTE];
    for (size_t i = 0; i < TAM_CLIENTE; ++i) lleno_bytes[i] = static_cast<uint8_t>(0x80 + i);
    lleno_bytes[0] = 3;
    lleno_bytes[1] = 0;
    clientes lleno;
    decodificar(lleno_bytes, lleno);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (const clientes& c : {socio(1), vacio, lleno}) escribir(f, c);
    clientes s;
    ASSERT_TRUE(veltris::buscar_cliente(f, 2, s));
    EXPECT_EQ(codificar(std::vector<clientes>{s}), codificar(std::vector<clientes>{vacio}));
    ASSERT_TRUE(veltris::buscar_cliente(f, 3, s));
    EXPECT_EQ(codificar(std::vector<clientes>{s}), Bytes(lleno_bytes, lleno_bytes + TAM_CLIENTE));
    std::fclose(f);
}

} // namespace
