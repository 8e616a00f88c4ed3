// The widget kit drawn on a real 640x480x16 picture: the mirror shading of
// boton, icon8 erasing icon2, and the text field's key handling (text kept,
// beeps, and what is left on the screen).
#include "widgets.h"

#include "headless.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace pc;

namespace {

// The tests draw on a headless machine and judge the result by pixels, comparing copies of the
// whole picture taken before and after a call. SetUp gives each one the same start: graphics mode,
// a full viewport and a ground of colour 7. Beeps are read back from the trace file named here,
// which the machine's settings point to. The text field cases queue their keys first and then run
// introcad, which returns only on Enter with text in the field.
const std::string traza = (testsupport::process_folder("widgets_test") / "trace").string();

Settings sin_ventana() {
    Settings s = testsupport::headless_settings();
    s.trace_path = traza; // counts the beeps
    return s;
}

// Each test draws on a headless machine of its own, in 16 colours on light grey.
class Kit : public ::testing::Test {
protected:
    ~Kit() override { std::filesystem::remove(traza); }

    void SetUp() override {
        modo_grafico("c:\\tc\\bgi");
        setviewport(0, 0, getmaxx(), getmaxy(), 0);
        setfillstyle(SOLID_FILL, 7);
        bar(0, 0, getmaxx(), getmaxy());
    }

    Picture& pantalla() { return maquina_.display().picture(); }

    // Counts from the top of the file on each call, so callers take a difference. Only a line
    // equal to "sound 1000", the tone of pitido, adds one; a file that cannot be opened gives 0.
    static int pitidos() {
        std::ifstream in(traza);
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == "sound 1000";
        return n;
    }

    Machine maquina_{sin_ventana()};
    // Declared after maquina_ because it refers to it: members are destroyed in reverse order, so
    // this one ends first.
    Machine::Use en_uso_{maquina_};
};

TEST_F(Kit, BotonRaisedAndSunkenAreMirrorImages) {
    const int x1 = 100, y1 = 100, x2 = 200, y2 = 140;
    boton(x1, y1, x2, y2, 0, "", 0, 0);
    Picture alzado = pantalla();
    boton(x1, y1, x2, y2, 1, "", 0, 0);
    Picture hundido = pantalla();

    // Raised: black outer and dark grey inner edge at the bottom right, white
    // inner edge at the top left; sunken mirrors it through the centre.
    struct Borde {
        int x, y;
        uint8_t alzado, hundido;
    } bordes[] = {
        {150, y2, 0, 7},      {x2, 120, 0, 7},      {150, y1, 7, 0},
        {x1, 120, 7, 0},      {150, y2 - 1, 8, 15}, {x2 - 1, 120, 8, 15},
        {150, y1 + 1, 15, 8}, {x1 + 1, 120, 15, 8}, {150, 120, 7, 7},
    };
    for (const auto& b : bordes) {
        EXPECT_EQ(alzado.at(b.x, b.y), b.alzado) << b.x << "," << b.y;
        EXPECT_EQ(hundido.at(b.x, b.y), b.hundido) << b.x << "," << b.y;
    }
    // Point (150, 100) on the raised top edge pairs with (150, 140) on the sunken bottom edge,
    // both 7. The title is empty because text would not mirror.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            ASSERT_EQ(alzado.at(x, y), hundido.at(x1 + x2 - x, y1 + y2 - y)) << x << "," << y;
        }
    EXPECT_EQ(getcolor(), 15); // the title colour: 15 for 0
    boton(x1, y1, x2, y2, 1, "", 4, 3);
    EXPECT_EQ(getcolor(), 4);
    EXPECT_EQ(pantalla().at(150, 120), 3);
}

TEST_F(Kit, Icon8ErasesIcon2OnLightGrey) {
    Picture antes = pantalla();
    icon2(10, 193);
    Picture con_flecha = pantalla();
    // Without these two checks the comparison below would also pass if neither icon drew anything.
    EXPECT_EQ(con_flecha.at(12, 198), 1); // shaft
    EXPECT_EQ(con_flecha.at(16, 199), 1); // filled head
    icon8(10, 193);
    EXPECT_EQ(pantalla().pixels(), antes.pixels());
}

TEST_F(Kit, VentanaFrameTitleBarAndBody) {
    ventana(20, 20, 240, 100, "", 4, 0);
    // Neighbouring points pin the title bar's limits: y 40 is still colour 4 and y 41 is 7; x 236
    // is 4 and x 237 is 7.
    struct {
        int x, y;
        uint8_t c;
    } puntos[] = {
        {20, 50, 7},  {240, 50, 0}, {100, 100, 0}, {21, 50, 15}, {239, 50, 8}, {100, 23, 4},
        {100, 40, 4}, {236, 30, 4}, {100, 41, 7},  {237, 30, 7}, {22, 22, 7},
    };
    for (const auto& p : puntos) EXPECT_EQ(pantalla().at(p.x, p.y), p.c) << p.x << "," << p.y;
    EXPECT_EQ(getcolor(), 15);
}

// `a` is the buffer size with its terminator, so 10 holds nine characters. `teclas` must end with
// an Enter that finds text, or introcad would keep asking for keys.
struct CasoTexto {
    const char* nombre;
    std::vector<uint8_t> teclas;
    int a;
    std::string texto;
    int pitidos;
};
void PrintTo(const CasoTexto& caso, std::ostream* os) { *os << caso.nombre; }

class Introcad : public Kit, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(Introcad, KeepsTextBeepsAndLeavesItDrawn) {
    const CasoTexto& caso = GetParam();
    for (uint8_t t : caso.teclas) maquina_.keyboard().push(t);
    int antes = pitidos();
    std::vector<char> cad(static_cast<size_t>(caso.a), '\0');
    introcad(130, 72, cad.data(), static_cast<int16_t>(caso.a), 16, 2, 5, 7);
    EXPECT_EQ(std::string(cad.data()), caso.texto);
    EXPECT_EQ(pitidos() - antes, caso.pitidos);
    EXPECT_EQ(getcolor() % 16, 0); // c = 16 shows black

    // What stays on the screen is exactly the final text on the ground.
    Picture hecho = pantalla();
    // The expected picture is drawn on the same screen, once `hecho` holds a copy, with introcad's
    // position, colour and style. Traces of an erased letter, such as the M in "WM", would show as
    // a difference.
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, getmaxx(), getmaxy());
    setcolor(16);
    settextstyle(2, HORIZ_DIR, 5);
    outtextxy(130, 72, caso.texto.c_str());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (hecho.at(x, y) != pantalla().at(x, y)) {
                ADD_FAILURE() << "differs at " << x << "," << y << ": " << int(hecho.at(x, y))
                              << " instead of " << int(pantalla().at(x, y));
                return;
            }
}

// In BackspaceWhenFull, size 4 takes 1, 2 and 3; the 4 beeps, Backspace removes the 3 and 5 takes
// its place: "125", one beep. An extended key is two entries, 0 and its scan code, but one beep.
INSTANTIATE_TEST_SUITE_P(
    Teclas, Introcad,
    ::testing::Values(
        CasoTexto{
            "NineOfTenThenEnter", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 13}, 10, "ABCDEFGHI", 1},
        CasoTexto{"EnterInEmptyFieldIgnored", {13, 13, 'x', 13}, 10, "x", 0},
        CasoTexto{"BackspaceInEmptyFieldBeeps", {8, 'y', 13}, 10, "y", 1},
        CasoTexto{"BackspaceToEmptyIgnoresEnterAgain", {'a', 8, 13, 'b', 13}, 10, "b", 0},
        CasoTexto{"BackspaceErasesLastCharacter", {'W', 'M', 8, 'i', 13}, 20, "Wi", 0},
        CasoTexto{"SpanishLettersKept", {0xA4, 0xA0, 13}, 10, "\xA4\xA0", 0},
        CasoTexto{"BackspaceWhenFull", {'1', '2', '3', '4', 8, '5', 13}, 4, "125", 1},
        CasoTexto{"ExtendedKeyDropped", {'a', 0, 72, 13}, 10, "a", 1},
        CasoTexto{"ControlKeysRefused", {27, 'a', 9, 27, 13}, 10, "a", 3},
        CasoTexto{"SpacesAreText", {' ', 'J', ' ', 'M', 13}, 10, " J M", 0}),
    [](const auto& p) { return std::string(p.param.nombre); });

} // namespace
