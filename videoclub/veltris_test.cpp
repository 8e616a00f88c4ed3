// veltris end to end: the program run headless through a key script on a
// folder of client files, with zunda and ordena started from its menu. The
// files it leaves are compared byte for byte, and snapshots are checked at
// the menu mark, the location line, the form and the list pages. A table of
// the screens' other ways out (missing files, a code not on file, a cancelled
// question, a failed sort) checks that they show their window and store nothing.
#include "clientes.h"
#include "crashtest.h"
#include "testsupport.h"

#include "pc/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

clientes cliente(int16_t codigo, const char* nombre, const char* apellidos, const char* direccion,
                 const char* telefono) {
    clientes c{};
    c.codigo = codigo;
    std::strcpy(c.nombre, nombre);
    std::strcpy(c.apellidos, apellidos);
    std::strcpy(c.direccion, direccion);
    std::strcpy(c.telefono, telefono);
    return c;
}

clientes socio(int16_t codigo) {
    std::string n = std::to_string(codigo);
    return cliente(codigo, ("Socio" + n).c_str(), ("Apellido" + n).c_str(), ("Calle " + n).c_str(),
                   ("91000000" + n).substr(0, 9).c_str());
}

Bytes maestro_de(const std::vector<clientes>& v) { return codificar(v); }

class Veltris : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(raiz / "k" / "files");
        fs::create_directories(raiz / "shots");
    }

    fs::path fichero(const char* nombre) const { return raiz / "k" / "files" / nombre; }
    void poner(const char* nombre, const Bytes& b) const { testsupport::write_file(fichero(nombre), b); }
    std::optional<Bytes> contenido(const char* nombre) const {
        return testsupport::read_file(fichero(nombre));
    }
    crashtest::Run veltris(const std::string& teclas, const std::string& velocidad = "instant") const {
        return crashtest::run({SUITE_BIN_DIR "/veltris"},
                              {"VPC_DRIVE_K=" + (raiz / "k").string(),
                               "VPC_SHOTS=" + (raiz / "shots").string(), "VPC_KEYS=" + teclas,
                               "VPC_CLOCK=1995-03-14T10:20:30", "VPC_DISPLAY=headless",
                               "VPC_SPEED=" + velocidad});
    }
    pc::Picture foto(const char* nombre) const {
        auto p = pc::Picture::read_png((raiz / "shots" / (std::string(nombre) + ".png")).string());
        EXPECT_TRUE(p) << nombre;
        return p ? *p : pc::Picture(640, 480, 16);
    }

    testsupport::Scratch carpeta{"veltris_test"};
    fs::path raiz = carpeta.path();
};

// How many pixels of a rectangle (inclusive) have a colour.
int cuenta(const pc::Picture& p, int x1, int y1, int x2, int y2, uint8_t color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += p.at(x, y) == color;
    return n;
}

TEST_F(Veltris, AddListDeleteChangeAndUpdate) {
    // Ten clients already merged; the counter gave out code 10 last.
    std::vector<clientes> previos;
    for (int16_t c = 1; c <= 10; ++c) previos.push_back(socio(c));
    poner("clientes.dat", maestro_de(previos));
    poner("clientes.cdg", {10, 0});

    const std::string teclas =
        "{shot:menu}{down}{shot:marca2}{up}{enter}{shot:clientes}"
        // Three additions, codes 11 to 13, and a fourth cancelled.
        "{enter}{shot:alta}Ana{enter}Muñoz Pérez{enter}Calle Mayor 1{enter}911111111{enter}s"
        "{enter}Luis{enter}García{enter}Sol 2{enter}922222222{enter}s"
        "{enter}Eva{enter}Ruiz{enter}Luna 3{enter}933333333{enter}s"
        "{enter}Otro{enter}Nadie{enter}Ninguna{enter}000{enter}n"
        // Actualizar: zunda shows each new client and waits for a key. Had
        // these Esc keys reached veltris instead, it would have ended here.
        "{down}{down}{down}{down}{enter}{shot:zunda}{esc}{esc}{esc}"
        // The list: 12 lines, a key, the 13th alone, a key.
        "{up}{enter}{shot:lista1}{enter}{shot:lista2}{enter}"
        // Delete client 5, change the telephone of client 12.
        "{up}{up}{enter}5{enter}{shot:baja}s"
        "{down}{enter}12{enter}{down}{down}{down}{enter}600111222{enter}{esc}s"
        // Actualizar again, back to the main menu, and out.
        "{down}{down}{enter}{esc}{esc}";
    auto r = veltris(teclas);
    EXPECT_EQ(r.status, 0) << r.output;

    std::vector<clientes> esperado;
    for (int16_t c = 1; c <= 10; ++c)
        if (c != 5) esperado.push_back(socio(c));
    esperado.push_back(cliente(11, "Ana", "Mu\xA4oz P\x82rez", "Calle Mayor 1", "911111111"));
    esperado.push_back(cliente(12, "Luis",
                               "Garc\xA1"
                               "a",
                               "Sol 2", "600111222"));
    esperado.push_back(cliente(13, "Eva", "Ruiz", "Luna 3", "933333333"));
    EXPECT_EQ(contenido("clientes.dat"), maestro_de(esperado));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({socio(5)}));
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{13, 0}));
    EXPECT_FALSE(contenido("clientes.mov"));
    EXPECT_FALSE(contenido("clientes.tmp"));

    // The mark: a black frame over the marked item's button, whose own
    // outer edge is light grey. Items stand at 185 + 40 k across y.
    auto menu = foto("menu"), marca2 = foto("marca2");
    EXPECT_EQ(menu.at(310, 185), 0);
    EXPECT_EQ(menu.at(310, 225), 7);
    EXPECT_EQ(marca2.at(310, 185), 7);
    EXPECT_EQ(marca2.at(310, 225), 0);
    EXPECT_GT(cuenta(menu, 190, 189, 430, 189, 0), 0); // the dotted inner frame
    EXPECT_GT(cuenta(menu, 190, 189, 430, 189, 7), 0);

    // The location line: a sunken box with the place in blue.
    auto clientes_foto = foto("clientes");
    EXPECT_EQ(clientes_foto.at(200, 100), 0);
    EXPECT_EQ(clientes_foto.at(200, 101), 8);
    EXPECT_EQ(clientes_foto.at(200, 124), 7);
    EXPECT_GT(cuenta(clientes_foto, 125, 105, 410, 120, 1), cuenta(menu, 125, 105, 410, 120, 1));
    EXPECT_EQ(cuenta(menu, 125, 105, 410, 120, 4), 0);

    // The add form at (70, 160): sunken boxes, blue data labels, a dark
    // grey code label, the new code in black and the arrow at the name.
    auto alta = foto("alta");
    EXPECT_EQ(alta.at(240, 230), 0); // name box: dark top edges
    EXPECT_EQ(alta.at(240, 231), 8);
    EXPECT_EQ(alta.at(240, 249), 15); // light bottom edges
    EXPECT_EQ(alta.at(240, 250), 7);
    EXPECT_EQ(alta.at(191, 270), 8);                   // surnames box: dark inner left edge
    EXPECT_EQ(alta.at(364, 270), 15);                  // and light inner right edge at 295 + 70 - 1
    EXPECT_GT(cuenta(alta, 100, 230, 185, 245, 1), 0); // "Nombre:" in blue
    EXPECT_EQ(cuenta(alta, 100, 350, 185, 365, 1), 0); // "Código:" not in blue
    EXPECT_GT(cuenta(alta, 100, 350, 185, 365, 8), 0);
    EXPECT_GT(cuenta(alta, 200, 352, 240, 367, 0), 0); // the code 11
    EXPECT_EQ(alta.at(82, 238), 1);                    // icon2 before the name box

    // The list: 12 lines on the first page, the 13th alone on the second.
    auto lista1 = foto("lista1"), lista2 = foto("lista2");
    EXPECT_GT(cuenta(lista1, 30, 385, 610, 398, 0), 0);
    EXPECT_GT(cuenta(lista2, 30, 220, 610, 233, 0), 0);
    EXPECT_EQ(cuenta(lista2, 30, 235, 610, 398, 0), 0);

    // zunda's console box stood over the picture.
    EXPECT_NE(foto("zunda").pixels(), clientes_foto.pixels());
}

TEST_F(Veltris, ErrorMessageStandsClearOfItsWindowsFrame) {
    // A movement file that cannot be written: deleting a client fails, and
    // error window A (x 200 to 420) says "No se puede grabar !!", its longest
    // message, from x 240 at size 6.
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    poner("clientes.cdg", {2, 0});
    fs::create_directories(fichero("clientes.mov"));
    auto r = veltris("{enter}{down}{enter}2{enter}s{shot:error}x{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    auto error = foto("error");
    ASSERT_EQ(error.at(300, 250), 4) << "no error window";
    int rightmost = 0;
    for (int y = 270; y <= 305; ++y)
        for (int x = 240; x <= 418; ++x)
            if (error.at(x, y) == 0) rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 350) << "no message";
    // As much room before the frame (its dark line at 419) as a letter's gap.
    EXPECT_LE(rightmost, 412);
}

// The ways a screen ends without storing anything: a missing file, a code
// not on file, a cancelled question, a sort that failed. Each shows its window
// while it waits for its key (or does not, when it must ask nothing), then
// the frame comes back, and every file stays as it was.
enum class Ventana { ninguna, error_a, pregunta_b };

struct Foto {
    const char* nombre;
    Ventana ventana;
};

struct CasoSalida {
    const char* nombre;
    std::vector<std::pair<const char*, Bytes>> ficheros;
    std::string teclas; // from the client menu; the frame is back before {shot:despues}
    std::vector<Foto> fotos;
};
void PrintTo(const CasoSalida& caso, std::ostream* os) { *os << caso.nombre; }

// Error window A's red title bar (origin 180, 220), and small window B's (305, 318).
Ventana ventana_en(const pc::Picture& p) {
    if (p.at(300, 250) == 4) return Ventana::error_a;
    if (p.at(540, 330) == 4) return Ventana::pregunta_b; // the title bar past its title
    return Ventana::ninguna;
}

class Salida : public Veltris, public ::testing::WithParamInterface<CasoSalida> {};

TEST_P(Salida, ShowsItsWindowAndStoresNothing) {
    const CasoSalida& caso = GetParam();
    for (const auto& [nombre, bytes] : caso.ficheros) poner(nombre, bytes);
    auto r = veltris("{enter}" + caso.teclas + "{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const Foto& f : caso.fotos) EXPECT_EQ(ventana_en(foto(f.nombre)), f.ventana) << f.nombre;
    std::vector<std::string> quedan;
    for (const auto& e : fs::directory_iterator(raiz / "k" / "files"))
        if (e.path().filename() != "clientes.lck") quedan.push_back(e.path().filename().string());
    EXPECT_EQ(quedan.size(), caso.ficheros.size());
    for (const auto& [nombre, bytes] : caso.ficheros) EXPECT_EQ(contenido(nombre), bytes) << nombre;
}

const Bytes MAESTRO = maestro_de({socio(1), socio(2)});
// A cleared record (code 0) first: a code typed as text reads as 0 and must
// not find it.
const Bytes MAESTRO_CON_BORRADO = maestro_de({clientes{}, socio(1)});
const Bytes CONTADOR = {2, 0};

INSTANTIATE_TEST_SUITE_P(
    Casos, Salida,
    ::testing::Values(
        CasoSalida{"DeleteWithoutMaster",
                   {{"clientes.cdg", CONTADOR}},
                   "{down}{enter}{shot:aviso}x{shot:despues}",
                   {{"aviso", Ventana::error_a}, {"despues", Ventana::ninguna}}},
        CasoSalida{"ChangeWithoutCounter",
                   {{"clientes.dat", MAESTRO}},
                   "{down}{down}{enter}{shot:aviso}x{shot:despues}",
                   {{"aviso", Ventana::error_a}, {"despues", Ventana::ninguna}}},
        CasoSalida{"ListWithoutCounterWaitsOneMoreKey",
                   {{"clientes.dat", MAESTRO}},
                   "{down}{down}{down}{enter}{shot:aviso}x{shot:otra}x{shot:despues}",
                   {{"aviso", Ventana::error_a}, {"otra", Ventana::error_a}, {"despues", Ventana::ninguna}}},
        CasoSalida{"CodeThatIsNotANumberIsNotFound",
                   {{"clientes.dat", MAESTRO_CON_BORRADO}, {"clientes.cdg", CONTADOR}},
                   "{down}{enter}abc{enter}{shot:aviso}x{shot:despues}",
                   {{"aviso", Ventana::pregunta_b}, {"despues", Ventana::ninguna}}},
        CasoSalida{
            "CancelledDelete",
            {{"clientes.dat", MAESTRO}, {"clientes.cdg", CONTADOR}},
            "{down}{enter}2{enter}{shot:aviso}x{shot:sigue}n{shot:despues}",
            {{"aviso", Ventana::pregunta_b}, {"sigue", Ventana::pregunta_b}, {"despues", Ventana::ninguna}}},
        CasoSalida{"ChangeWithNothingChangedAsksNothing",
                   {{"clientes.dat", MAESTRO}, {"clientes.cdg", CONTADOR}},
                   "{down}{down}{enter}2{enter}{down}{esc}{shot:despues}",
                   {{"despues", Ventana::ninguna}}},
        CasoSalida{"DeleteOfAClientDeletedMeanwhile",
                   {{"clientes.dat", MAESTRO},
                    {"clientes.cdg", CONTADOR},
                    {"clientes.mov", codificar(std::vector{movimiento('B', socio(2))})}},
                   "{down}{enter}2{enter}{shot:aviso}x{shot:despues}",
                   {{"aviso", Ventana::pregunta_b}, {"despues", Ventana::ninguna}}}),
    [](const auto& p) { return std::string(p.param.nombre); });

// The sort fails (the movements are a folder): nothing is merged.
TEST_F(Veltris, FailedSortMergesNothing) {
    poner("clientes.dat", MAESTRO);
    fs::create_directories(fichero("clientes.mov"));
    auto r = veltris("{enter}{down}{down}{down}{down}{enter}{shot:aviso}x{shot:despues}{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ventana_en(foto("aviso")), Ventana::error_a);
    EXPECT_EQ(ventana_en(foto("despues")), Ventana::ninguna);
    EXPECT_EQ(contenido("clientes.dat"), MAESTRO);
    EXPECT_FALSE(contenido("clientes.tmp"));
}

// A torn last movement (an append a power failure cut short, never
// confirmed) is cut off before the sort, and the merge runs.
TEST_F(Veltris, TornLastMovementIsCutBeforeTheSort) {
    poner("clientes.dat", MAESTRO);
    poner("clientes.cdg", CONTADOR);
    Bytes mov = codificar(std::vector{movimiento('A', socio(4)), movimiento('B', socio(1))});
    mov.insert(mov.end(), 30, 'x');
    poner("clientes.mov", mov);
    // zunda shows client 4, added past the last one on file, and waits for a key.
    auto r = veltris("{enter}{down}{down}{down}{down}{enter}x{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({socio(2), socio(4)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({socio(1)}));
    EXPECT_FALSE(contenido("clientes.mov"));
}

// Two changes of one client before "Actualizar" both reach the master (the
// second starts from the first); a change then a deletion deletes the
// client, logged once as it stood after the change.
TEST_F(Veltris, MovementsOfOneClientApplyInTurn) {
    poner("clientes.dat", maestro_de({socio(1), socio(2), socio(3)}));
    poner("clientes.cdg", {3, 0});
    const std::string teclas = "{enter}"
                               // Client 2: the telephone, then (a second change) the surname.
                               "{down}{down}{enter}2{enter}{down}{down}{down}{enter}600111222{enter}{esc}s"
                               "{enter}2{enter}{down}{enter}Nuevo{enter}{esc}s"
                               // Client 1: the name, then deleted.
                               "{enter}1{enter}{enter}Otro{enter}{esc}s"
                               "{up}{enter}1{enter}s"
                               // Actualizar, and out.
                               "{down}{down}{down}{enter}{esc}{esc}";
    auto r = veltris(teclas);
    EXPECT_EQ(r.status, 0) << r.output;
    clientes dos = socio(2);
    std::memset(dos.telefono, 0, sizeof dos.telefono);
    std::strcpy(dos.telefono, "600111222");
    std::memset(dos.apellidos, 0, sizeof dos.apellidos);
    std::strcpy(dos.apellidos, "Nuevo");
    clientes uno = socio(1);
    std::memset(uno.nombre, 0, sizeof uno.nombre);
    std::strcpy(uno.nombre, "Otro");
    EXPECT_EQ(contenido("clientes.dat"), maestro_de({dos, socio(3)}));
    EXPECT_EQ(contenido("clientes.log"), maestro_de({uno}));
}

// In the change screen the arrow stops at the last field however often Down
// is pressed, and a field typed shorter than it was keeps nothing of its old
// text, not even in the bytes after its end.
TEST_F(Veltris, ChangeArrowStopsAtTheLastFieldAndARetypedFieldKeepsNoOldBytes) {
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    poner("clientes.cdg", {2, 0});
    auto r = veltris(
        "{enter}{down}{down}{enter}2{enter}{down}{down}{down}{down}{down}{enter}611{enter}{esc}s{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    clientes dos = socio(2);
    std::memset(dos.telefono, 0, sizeof dos.telefono);
    std::strcpy(dos.telefono, "611");
    EXPECT_EQ(contenido("clientes.mov"), codificar(std::vector<movi>{movimiento('M', dos)}));
}

// Down stops at the last item, in the main menu as it first shows and after
// a submenu with more items: Enter there is "Salir", which ends with status 1
// (a run whose keys ran out ends with 3).
TEST_F(Veltris, TheMarkStopsAtTheLastItem) {
    const std::string seis_abajo = "{down}{down}{down}{down}{down}{down}";
    EXPECT_EQ(veltris(seis_abajo + "{enter}").status, 1);
    EXPECT_EQ(veltris("{enter}{esc}" + seis_abajo + "{enter}").status, 1);
}

// A blank record (code 0) in the master is no client: the list shows the
// same page as without it.
TEST_F(Veltris, ListPassesOverBlankRecords) {
    poner("clientes.cdg", {2, 0});
    const std::string teclas = "{enter}{down}{down}{down}{enter}{shot:lista}x{esc}{esc}";
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    ASSERT_EQ(veltris(teclas).status, 0);
    const pc::Picture sin_blanco = foto("lista");
    poner("clientes.dat", maestro_de({socio(1), clientes{}, socio(2)}));
    ASSERT_EQ(veltris(teclas).status, 0);
    EXPECT_TRUE(foto("lista").pixels() == sin_blanco.pixels());
}

// An "Actualizar" that finds the files held by another program waits a
// bounded time, then says so and changes nothing.
TEST_F(Veltris, UpdateWhileAnotherProgramHoldsTheFilesSaysTheyAreBusy) {
    poner("clientes.dat", MAESTRO);
    const Bytes mov = codificar(std::vector{movimiento('B', socio(1))});
    poner("clientes.mov", mov);
    ::setenv("VPC_DRIVE_K", (raiz / "k").c_str(), 1);
    pc::FileLock ocupado = cerrojo_clientes();
    ASSERT_TRUE(ocupado.held());
    auto r = veltris("{enter}{down}{down}{down}{down}{enter}{shot:aviso}x{shot:despues}{esc}{esc}");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ventana_en(foto("aviso")), Ventana::error_a);
    EXPECT_EQ(ventana_en(foto("despues")), Ventana::ninguna);
    EXPECT_EQ(contenido("clientes.dat"), MAESTRO);
    EXPECT_EQ(contenido("clientes.mov"), mov);
}

// Additions typed in a veltris: client number i of `quien` (its name says
// so). With `pausa`, each form stays open a moment before it is confirmed.
std::string altas(const std::string& quien, int cuantas, bool aviso_posible, bool pausa = false) {
    std::string teclas = "{enter}";
    for (int i = 1; i <= cuantas; ++i) {
        teclas += "{enter}" + quien + std::to_string(i) + "{enter}Ape{enter}Dir{enter}Tel{enter}";
        teclas += pausa ? "{wait:30}s" : "s";
        // A notice of a code changed meanwhile takes a key; the menu ignores it.
        if (aviso_posible) teclas += "x";
    }
    return teclas + "{esc}{esc}";
}

// The master's clients by name; each code must appear once, in ascending order.
std::map<std::string, int16_t> clientes_por_nombre(const Bytes& maestro) {
    std::map<std::string, int16_t> nombres;
    int16_t anterior = 0;
    for (size_t i = 0; i + TAM_CLIENTE <= maestro.size(); i += TAM_CLIENTE) {
        clientes c;
        decodificar(maestro.data() + i, c);
        EXPECT_GT(c.codigo, anterior) << "codes ascending, each once";
        anterior = c.codigo;
        nombres[texto(c.nombre)] = c.codigo;
    }
    return nombres;
}

// zunda run again and again by hand while a veltris adds 40 clients, each
// form open a moment at real speed so that the merges fall between them on
// a loaded machine too: every confirmed client ends in the master, each
// code once.
TEST_F(Veltris, MergesRunningBesideAdditionsLoseNoClient) {
    crashtest::Run escritor;
    std::thread alta([&] { escritor = veltris(altas("Nom", 40, false, true), "real"); });
    const std::vector<std::string> entorno = {"VPC_DRIVE_K=" + (raiz / "k").string()};
    std::atomic<bool> listo = false;
    std::thread avisador([&] {
        alta.join();
        listo = true;
    });
    int vueltas = 0;
    while (!listo) {
        crashtest::run({SUITE_BIN_DIR "/zunda"}, entorno);
        ++vueltas;
    }
    avisador.join();
    EXPECT_EQ(escritor.status, 0) << escritor.output;
    auto r = crashtest::run({SUITE_BIN_DIR "/zunda"}, entorno);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_GT(vueltas, 1);

    auto nombres = clientes_por_nombre(contenido("clientes.dat").value_or(Bytes{}));
    ASSERT_EQ(nombres.size(), 40u);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(nombres["Nom" + std::to_string(i)], i);
}

// Two veltris adding at once, at real speed, each form open a moment before
// it is confirmed, so that both often show one code: both lists of clients
// are confirmed whole, and no code is given twice.
TEST_F(Veltris, TwoAddingAtOnceNeverShareACode) {
    crashtest::Run a, b;
    std::thread uno([&] { a = veltris(altas("A", 20, true, true), "real"); });
    std::thread otro([&] { b = veltris(altas("B", 20, true, true), "real"); });
    uno.join();
    otro.join();
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(b.status, 0) << b.output;
    auto r = crashtest::run({SUITE_BIN_DIR "/zunda"}, {"VPC_DRIVE_K=" + (raiz / "k").string()});
    EXPECT_EQ(r.status, 0) << r.output;

    auto nombres = clientes_por_nombre(contenido("clientes.dat").value_or(Bytes{}));
    ASSERT_EQ(nombres.size(), 40u);
    std::vector<int16_t> codigos;
    codigos.reserve(nombres.size());
    for (const auto& [nombre, codigo] : nombres) codigos.push_back(codigo);
    std::sort(codigos.begin(), codigos.end());
    for (int i = 0; i < 40; ++i) EXPECT_EQ(codigos[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(contenido("clientes.cdg"), (Bytes{40, 0}));
}

// The error window's message: its black ink from x 240 to the frame.
std::vector<bool> mensaje(const pc::Picture& p) {
    std::vector<bool> tinta;
    for (int y = 270; y <= 305; ++y)
        for (int x = 240; x <= 418; ++x) tinta.push_back(p.at(x, y) == 0);
    return tinta;
}

// A lock file that cannot be used (a folder, a dangling link, a FIFO in its
// place) is neither busy files nor a failed write: "Altas" shows at once the
// window that says what is wrong with the lock, within its frame, and
// nothing is stored; "Actualizar" shows it too and merges nothing.
TEST_F(Veltris, ALockFileThatCannotBeUsedIsNamedAndNothingStored) {
    poner("clientes.dat", maestro_de({socio(1), socio(2)}));
    fs::create_directories(fichero("clientes.mov"));
    ASSERT_EQ(veltris("{enter}{down}{enter}2{enter}s{shot:error}x{esc}{esc}").status, 0);
    const std::vector<bool> no_se_puede_grabar = mensaje(foto("error"));
    fs::remove(fichero("clientes.mov"));

    const fs::path lck = fichero("clientes.lck");
    std::optional<std::vector<bool>> primero;
    for (const auto& [nombre, hacer] : testsupport::unusable_lock_files()) {
        fs::remove_all(lck);
        hacer(lck);
        auto r = veltris("{enter}{enter}{shot:aviso}xNombre{enter}Ape{enter}Dir{enter}Tel{enter}s{esc}{esc}");
        EXPECT_EQ(r.status, 0) << nombre << r.output;
        const pc::Picture aviso = foto("aviso");
        EXPECT_EQ(ventana_en(aviso), Ventana::error_a) << nombre;
        const std::vector<bool> este = mensaje(aviso);
        EXPECT_NE(este, no_se_puede_grabar) << nombre;
        if (!primero) primero = este;
        EXPECT_EQ(este, *primero) << nombre << ": one cause, one message";
        int derecha = 0;
        for (int y = 270; y <= 305; ++y)
            for (int x = 240; x <= 418; ++x)
                if (aviso.at(x, y) == 0) derecha = std::max(derecha, x);
        EXPECT_LE(derecha, 412) << nombre;
        EXPECT_FALSE(contenido("clientes.mov")) << nombre;

        const Bytes mov = codificar(std::vector{movimiento('B', socio(1))});
        poner("clientes.mov", mov);
        r = veltris("{enter}{down}{down}{down}{down}{enter}{shot:aviso}x{esc}{esc}");
        EXPECT_EQ(r.status, 0) << nombre << r.output;
        EXPECT_EQ(mensaje(foto("aviso")), *primero) << nombre;
        EXPECT_EQ(contenido("clientes.dat"), maestro_de({socio(1), socio(2)})) << nombre;
        EXPECT_EQ(contenido("clientes.mov"), mov) << nombre;
        fs::remove(fichero("clientes.mov"));
        EXPECT_FALSE(fs::exists(fichero("nada"))) << nombre;
    }
}

// Three veltris adding clients as fast as they can, side by side, while
// this test holds the files 10 ms a step and takes them back 0.2 ms after
// each (a counter on a slow disk): each veltris waits its turn at the files
// lock and is never told the files are busy, so every client typed is
// stored, each code once. A wait that polled would mostly find the lock
// taken: each step would take seconds, and some would give up.
TEST_F(Veltris, ThreeAddingAtFullSpeedAreNeverRefused) {
    constexpr int cuantas = 150;
    ::setenv("VPC_DRIVE_K", (raiz / "k").c_str(), 1);
    std::atomic<bool> fin = false;
    std::thread lento([&] {
        while (!fin) {
            pc::FileLock paso = cerrojo_clientes();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            paso.release();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<crashtest::Run> r(3);
    std::vector<std::thread> hilos;
    const char* quien[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i) {
        testsupport::write_file(raiz / quien[i], altas(quien[i], cuantas, true));
        hilos.emplace_back([&, i] { r[i] = veltris("@" + (raiz / quien[i]).string()); });
    }
    for (auto& h : hilos) h.join();
    fin = true;
    lento.join();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r[i].status, 0) << quien[i] << r[i].output;
    const Bytes movs = contenido("clientes.mov").value_or(Bytes{});
    ASSERT_EQ(movs.size(), 3u * cuantas * TAM_MOVI) << "an addition was refused";
    std::vector<int16_t> codigos;
    for (size_t i = 0; i < movs.size(); i += TAM_MOVI) {
        movi m;
        decodificar(movs.data() + i, m);
        codigos.push_back(m.codigo);
    }
    std::sort(codigos.begin(), codigos.end());
    for (size_t i = 0; i < codigos.size(); ++i) ASSERT_EQ(codigos[i], static_cast<int16_t>(i + 1));
}

// The files are free again while the sort's error waits for a key: another
// program gets the lock after the window shows and before its key comes.
TEST_F(Veltris, FilesAreFreeWhileTheSortErrorWaitsForAKey) {
    poner("clientes.dat", MAESTRO);
    // Out of order and read-only: ordena cannot put the sorted file in its place.
    const Bytes mov = codificar(std::vector{movimiento('B', socio(2)), movimiento('B', socio(1))});
    poner("clientes.mov", mov);
    fs::permissions(fichero("clientes.mov"), fs::perms::owner_read | fs::perms::group_read);
    ::setenv("VPC_DRIVE_K", (raiz / "k").c_str(), 1);
    const fs::path aviso = raiz / "shots" / "aviso.png", tras = raiz / "shots" / "tras.png";
    std::atomic<bool> terminado{false};
    crashtest::Run r;
    std::thread programa([&] {
        r = veltris("{enter}{down}{down}{down}{down}{enter}{shot:aviso}{wait:2000}{shot:tras}x{esc}{esc}",
                    "real");
        terminado = true;
    });
    bool libre = false;
    while (!terminado && !libre && !fs::exists(tras)) {
        if (fs::exists(aviso)) libre = pc::lock_files(FICHERO_CERROJO, 0).held();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    programa.join();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ventana_en(foto("aviso")), Ventana::error_a);
    EXPECT_TRUE(libre);
    EXPECT_EQ(contenido("clientes.mov"), mov);
}

} // namespace
