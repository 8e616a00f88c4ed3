// The Spanish letters in every font of the graphics library: each drawn,
// and unlike the letter it is made from.
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pc;

// Pixels a text leaves on a black picture, as a string of the region.
std::string drawing(const char *text) {
    cleardevice();
    outtextxy(10, 10, text);
    const Picture &p = Machine::current().display().picture();
    std::string pixels;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            pixels += p.at(x, y) ? '#' : '.';
    return pixels;
}

TEST(StrokedAndBitmapText, SpanishLettersAreDrawnInEveryFont) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "c:\\tc\\bgi");
    ASSERT_EQ(graphresult(), grOk);
    setcolor(15);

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
        for (const auto &l : letters) {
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
