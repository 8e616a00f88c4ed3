// The word and definition fields driven by key scripts: what ends in the
// buffer, the beeps and the warning line, and what is left on the screen,
// compared with the text drawn afresh in the three-line layout.
#include "campos.h"

#include "pantallas.h"
#include "pc/cp437.h"
#include "prueba.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace diccionario;
using namespace prueba;
using pc::operator""_cp;

namespace {

constexpr int CAMPO_X1 = 190, CAMPO_Y1 = 190, CAMPO_X2 = 420, CAMPO_Y2 = 210; // the word field
constexpr int AREA_X1 = 190, AREA_Y1 = 240, AREA_X2 = 450, AREA_Y2 = 370;     // the definition area

void fondo(int x1, int y1, int x2, int y2, int color) {
    pc::setfillstyle(pc::SOLID_FILL, color);
    pc::bar(x1, y1, x2, y2);
}

bool iguales(const pc::Picture& a, const pc::Picture& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                ADD_FAILURE() << "differs at " << x << "," << y << ": " << int(a.at(x, y)) << " not "
                              << int(b.at(x, y));
                return false;
            }
    return true;
}

bool hay_color(int x1, int y1, int x2, int y2, uint8_t color) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (pantalla().at(x, y) == color) return true;
    return false;
}

// A definition as it should look: characters 6 pixels apart, 38 on the first
// line at y 245, 38 on the second at 257, the rest on the third at 269; the
// cursor, when asked for, under the place after the last character.
pc::Picture definicion_esperada(const std::string& texto, bool con_cursor) {
    fondo(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2, 30);
    pc::settextstyle(pc::SMALL_FONT, pc::HORIZ_DIR, 4);
    pc::setcolor(0);
    int x = 200, y = 245;
    for (size_t i = 0; i < texto.size(); ++i) {
        int linea = i < 38 ? 0 : i < 76 ? 1 : 2;
        x = 200 + 6 * static_cast<int>(i - 38 * static_cast<size_t>(linea));
        y = 245 + 12 * linea;
        char c[2] = {texto[i], 0};
        pc::outtextxy(x, y, c);
        x += 6;
    }
    if (con_cursor) pc::line(x, y + 10, x + 4, y + 10);
    return pantalla();
}

class Campos : public ::testing::Test {
protected:
    void SetUp() override {
        preparar_maquina();
        fondo(0, 0, pc::getmaxx(), pc::getmaxy(), 7);
    }
    MaquinaPropia propia_;
};

TEST_F(Campos, WordFieldTakesLettersOnly) {
    const std::string dieciocho = "abcdefghijklmnopqr";
    struct Caso {
        std::string teclas, palabra;
        int pitidos;
        bool aviso;
    } casos[] = {
        {"Casa{enter}", "Casa", 0, false}, // the case stays as typed
        {"AZaz{enter}", "AZaz", 0, false}, // the first and last letters of both cases
        {"ca1sa{enter}", "casa", 1, true},
        {"ca sa{enter}", "casa", 1, true},
        {"añ{enter}", "a", 1, true},    // no accented letters
        {"{up}a{enter}", "a", 1, true}, // an extended key is no letter
        {"x{bs}sol{enter}", "sol", 0, false},
        {"palabras{bs}{bs}{bs}{bs}{bs}{enter}", "pal", 0, false},
        {"{enter}{bs}ab{enter}", "ab", 1, false}, // Enter on an empty field waits; Backspace beeps
        {dieciocho + "st{enter}", dieciocho, 2, false},
        {dieciocho + "{bs}z{enter}", dieciocho.substr(0, 17) + "z", 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        fondo(0, 450, pc::getmaxx(), pc::getmaxy(), 7);
        fondo(CAMPO_X1, CAMPO_Y1, CAMPO_X2, CAMPO_Y2, 30);
        char cad[TAM_PALABRA] = {};
        int antes = pitidos();
        teclas(c.teclas);
        intro_letras(200, 195, cad, 19, 0, pc::SMALL_FONT, 4, 30);
        EXPECT_EQ(std::string(cad), c.palabra);
        EXPECT_EQ(pitidos() - antes, c.pitidos);
        // The warning line: the sign in yellow and the text in red.
        EXPECT_EQ(hay_color(5, 455, 26, 476, 14), c.aviso);
        EXPECT_EQ(hay_color(30, 458, 600, 475, 4), c.aviso);

        // Nothing typed and erased is left beyond the word.
        pc::settextstyle(pc::SMALL_FONT, pc::HORIZ_DIR, 4);
        int fin = 200 + pc::textwidth(c.palabra.c_str());
        EXPECT_TRUE(hay_color(200, 192, fin, 208, 0));
        EXPECT_FALSE(hay_color(fin + 2, 192, CAMPO_X2 - 2, 208, 0));
    }
}

TEST_F(Campos, DefinitionFieldWrapsAndShowsItsCursor) {
    std::string cincuenta;
    for (int i = 0; i < 50; ++i) cincuenta += static_cast<char>('a' + i % 26);
    std::string noventa_y_nueve(99, 'm');
    struct Caso {
        std::string teclas, texto;
        int pitidos;
    } casos[] = {
        {cincuenta + "{enter}", cincuenta, 0}, // 38 on the first line, 12 on the second
        {noventa_y_nueve + "xy{enter}", noventa_y_nueve, 2},
        {noventa_y_nueve + "{bs}z{enter}", noventa_y_nueve.substr(0, 98) + "z", 0},
        {"Año 2024, ¡Ñu! É{enter}", "Año 2024, ¡Ñu! É"_cp, 0}, // kept exactly as typed
        {"{enter}{bs}ab{bs}c{enter}", "ac", 1},
        {"a{up}b{down}c{enter}", "abc", 2}, // an extended key is no character: a beep, nothing kept
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        fondo(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2, 30);
        char cad[TAM_DEFINICION] = {};
        int antes = pitidos();
        teclas(c.teclas);
        introdef(200, 245, cad, 100, 0, pc::SMALL_FONT, 4, 30);
        EXPECT_EQ(std::string(cad), c.texto);
        EXPECT_EQ(pitidos() - antes, c.pitidos);
        pc::Picture visto = pantalla();
        iguales(visto, definicion_esperada(c.texto, true), AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
    }
}

TEST_F(Campos, ShownDefinitionUsesTheThreeLines) {
    for (const std::string& texto : {std::string(), std::string("corto"), std::string(99, 'k')}) {
        fondo(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2, 30);
        imprime_def(texto.c_str());
        pc::Picture visto = pantalla();
        iguales(visto, definicion_esperada(texto, false), AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
    }
}

} // namespace
