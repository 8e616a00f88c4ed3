// The fonts: code page 437 order of the bitmap sets, an asymmetric glyph of
// each bitmap set as its table holds it and as every drawing path shows it,
// the cell drawing the console uses, a text of every stroked face against its
// golden picture, and the Spanish letters in every font of the graphics
// library. Each test draws on a headless machine of its own.
#include "pc/fonts.h"

#include "golden.h"
#include "headless.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pc;

class OwnMachine : public ::testing::Test {
protected:
    Machine machine_{testsupport::headless_settings()};
    Machine::Use use_{machine_};

    static void start_16_colours() {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "c:\\tc\\bgi");
        ASSERT_EQ(graphresult(), grOk);
    }
};

// F is unlike itself mirrored either way, so a glyph drawn right to left or
// upside down, or a table read in the wrong order, shows.
const char* const f_8x8[8] = {
    "#######.", ".##...#.", ".##.#...", ".####...", ".##.#...", ".##.....", "####....", "........",
};
const char* const f_8x16[16] = {
    "........", "........", "#######.", ".##..##.", ".##...#.", ".##.#...", ".####...", ".##.#...",
    ".##.....", ".##.....", ".##.....", "####....", "........", "........", "........", "........",
};

// The rows of a glyph in a table, bit 7 leftmost, as the pictures above draw them.
std::vector<std::string> table_rows(const uint8_t* table, int rows, uint8_t code) {
    std::vector<std::string> out;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int col = 0; col < 8; ++col) line += table[code * rows + row] & (0x80 >> col) ? '#' : '.';
        out.push_back(line);
    }
    return out;
}

using BitmapFontDrawing = OwnMachine;

TEST_F(BitmapFontDrawing, AnAsymmetricGlyphIsDrawnAsItsTableHoldsItOnEveryPath) {
    const std::vector<std::string> f8(std::begin(f_8x8), std::end(f_8x8));
    const std::vector<std::string> f16(std::begin(f_8x16), std::end(f_8x16));
    ASSERT_EQ(table_rows(bitmap_font_8x8(), 8, 'F'), f8);
    ASSERT_EQ(table_rows(vga_font_8x16(), 16, 'F'), f16);

    // The 8x8 set through the graphics library: sizes 1 and 3 (every dot a
    // 3x3 block), and read upwards, where the glyph's left column is the
    // bottom row; then through the BIOS cell.
    start_16_colours();
    const Picture& screen = machine_.display().picture();
    for (auto [direction, size] :
         {std::pair{HORIZ_DIR, 1}, std::pair{HORIZ_DIR, 3}, std::pair{VERT_DIR, 1}}) {
        cleardevice();
        settextstyle(DEFAULT_FONT, direction, size);
        outtextxy(40, 30, "F");
        for (int y = 20; y < 70; ++y)
            for (int x = 30; x < 80; ++x) {
                int col = (x - 40) / size, row = (y - 30) / size;
                if (direction == VERT_DIR) col = 7 - (y - 30), row = x - 40;
                bool inside = x >= 40 && y >= 30 && col >= 0 && col < 8 && row >= 0 && row < 8;
                bool dot = inside && f8[size_t(row)][size_t(col)] == '#';
                ASSERT_EQ(screen.at(x, y), dot ? 15 : 0)
                    << x << "," << y << " direction " << direction << " size " << size;
            }
    }
    Picture cell(8, 8, 16);
    draw_glyph_8x8(cell, 0, 0, 'F', 9, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(cell.at(x, y), f8[size_t(y)][size_t(x)] == '#' ? 9 : 1) << x << "," << y;

    // The 8x16 set as the VGA's text mode shows it, in the top-left cell.
    Vga& vga = install_vga(machine_);
    vga.set_mode(Vga::text_mode);
    vga.text_screen().write("F");
    const Picture& text = machine_.display().rendered();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            bool dot = f16[size_t(y)][size_t(x)] == '#';
            EXPECT_EQ(text.at(x, y) != 0, dot) << "text cell " << x << "," << y;
        }
}

// One text in each stroked face at the sizes the programs use, and read
// upwards, against the face's golden picture (make goldens writes them).
using StrokedFacesGolden = OwnMachine;

TEST_F(StrokedFacesGolden, OneTextOfEachFace) {
    start_16_colours();
    const char* sample = "Año ¿Qué? gjÑ 0123"_cp;
    struct Face {
        int font;
        const char* golden;
    };
    const Face faces[] = {
        {SMALL_FONT, "small"}, {SCRIPT_FONT, "script"}, {TRIPLEX_SCR_FONT, "triplex_script"}};
    for (const auto& face : faces) {
        cleardevice();
        int y = 2;
        for (int size : {4, 6, 9}) {
            settextstyle(face.font, HORIZ_DIR, size);
            outtextxy(2, y, sample);
            y += textheight(sample) + 4;
        }
        settextstyle(face.font, VERT_DIR, 4);
        outtextxy(600, 200, sample);
        const Picture& screen = machine_.display().picture();
        EXPECT_TRUE(testsupport::matches_golden(screen, SUITE_SOURCE_DIR "/platform/fonts/golden/font_" +
                                                            std::string(face.golden) + ".png"));
    }
}

TEST(BitmapFonts, AreInCodePage437Order) {
    // Signs whose shape is certain: blank, full block, lower half, the
    // vertical box line, and the cent sign's stem above its c.
    struct Case {
        int code;
        std::vector<uint8_t> rows8;
    };
    const Case cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x20, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDC, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(bitmap_font_8x8()[c.code * 8 + row], c.rows8[size_t(row)]) << c.code;
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(vga_font_8x16()[0xDB * 16 + row], 0xFF);
        if (row != 7) { // the half block's edge is row 7
            EXPECT_EQ(vga_font_8x16()[0xDC * 16 + row], row < 7 ? 0 : 0xFF) << row;
        }
        EXPECT_NE(vga_font_8x16()[0xB3 * 16 + row], 0) << "vertical box line, row " << row;
    }
    for (int row = 0; row < 8; ++row) EXPECT_NE(bitmap_font_8x8()[0xB3 * 8 + row], 0);
    EXPECT_NE(bitmap_font_8x8()[0x9B * 8], 0) << "cent sign, not a slashed o";
    // » is « mirrored.
    auto mirror = [](uint8_t b) {
        uint8_t m = 0;
        for (int i = 0; i < 8; ++i) m = uint8_t(m | (((b >> i) & 1) << (7 - i)));
        return m;
    };
    int same = 0;
    for (int row = 0; row < 8; ++row)
        same += mirror(bitmap_font_8x8()[0xAE * 8 + row]) == bitmap_font_8x8()[0xAF * 8 + row];
    EXPECT_GE(same, 7);
}

TEST(BitmapFonts, GlyphCellDrawsWithOrWithoutItsGround) {
    Picture p(16, 10, 16);
    draw_glyph_8x8(p, 4, 1, 0xDC, 3);      // lower half block
    draw_glyph_8x8(p, -6, -2, 0xDB, 5, 1); // partly off the picture
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            int expected = x < 2 && y < 6 ? 5 : (x >= 4 && x < 12 && y >= 5 && y < 9) ? 3 : 0;
            ASSERT_EQ(p.at(x, y), expected) << x << "," << y;
        }
    draw_glyph_8x8(p, 4, 1, 0x20, 2, 1); // a BIOS cell paints its ground
    EXPECT_EQ(p.at(4, 6), 1);
    EXPECT_EQ(p.at(11, 1), 1);
    EXPECT_EQ(p.at(12, 1), 0);
}

// Pixels a text leaves on a black picture, as a string of the region.
std::string drawing(const char* text) {
    cleardevice();
    outtextxy(10, 10, text);
    const Picture& p = Machine::current().display().picture();
    std::string pixels;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) pixels += p.at(x, y) ? '#' : '.';
    return pixels;
}

using StrokedAndBitmapText = OwnMachine;

TEST_F(StrokedAndBitmapText, SpanishLettersAreDrawnInEveryFont) {
    start_16_colours();

    // Each letter and the base it must differ from.
    struct Letter {
        std::string letter;
        char base;
    };
    const std::vector<Letter> letters = {
        {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ñ", 'n'}, {"Ñ", 'N'}, {"ü", 'u'},
        {"Ü", 'U'}, {"¿", '?'}, {"¡", '!'}, {"É", 'E'}, {"ç", 'c'}, {"Ç", 'C'}, {"à", 'a'}, {"è", 'e'},
        {"ì", 'i'}, {"ò", 'o'}, {"ù", 'u'}, {"â", 'a'}, {"ê", 'e'}, {"î", 'i'}, {"ô", 'o'}, {"û", 'u'},
        {"ä", 'a'}, {"ë", 'e'}, {"ï", 'i'}, {"ö", 'o'}, {"ÿ", 'y'}, {"Ä", 'A'}, {"Ö", 'O'}, {"å", 'a'},
        {"Å", 'A'}, {"ª", 'a'}, {"º", 'o'}, {"«", '<'}, {"»", '>'}, {"¢", 'c'},
    };
    struct Style {
        int font, size;
    };
    // The sizes the programs draw these fonts at (the smallest is the hardest).
    const Style styles[] = {{DEFAULT_FONT, 1}, {SMALL_FONT, 4},       {SMALL_FONT, 5},      {SMALL_FONT, 6},
                            {SCRIPT_FONT, 4},  {TRIPLEX_SCR_FONT, 5}, {TRIPLEX_SCR_FONT, 6}};
    const std::string blank(120 * 120, '.');
    for (auto [font, size] : styles) {
        settextstyle(font, HORIZ_DIR, size);
        for (const auto& l : letters) {
            size_t at = 0;
            uint8_t code = *unicode_to_cp437(decode_utf8(l.letter, at));
            const char text[2] = {char(code), 0}, base[2] = {l.base, 0};
            std::string what =
                l.letter + " in font " + std::to_string(font) + " size " + std::to_string(size);
            std::string drawn = drawing(text);
            EXPECT_NE(drawn, blank) << what;
            EXPECT_NE(drawn, drawing(base)) << what;
        }
        // A printable code the face has no glyph for shows a placeholder;
        // control codes show nothing.
        for (uint8_t code : {uint8_t{0x7F}, uint8_t{0xB0}, uint8_t{0xE1}, uint8_t{0xFE}}) {
            const char text[2] = {char(code), 0};
            EXPECT_NE(drawing(text), blank) << int(code) << " in font " << font;
        }
        EXPECT_EQ(drawing("\n"), blank);
    }
}

} // namespace
