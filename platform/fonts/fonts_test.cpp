// The bitmap fonts: code page 437 order of both sets and the cell drawing
// the console uses.
#include "pc/fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pc;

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
    for (const auto &c : cases)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(bitmap_font_8x8()[c.code * 8 + row], c.rows8[size_t(row)]) << c.code;
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(vga_font_8x16()[0xDB * 16 + row], 0xFF);
        if (row != 7) { // the half block's edge is row 7
            EXPECT_EQ(vga_font_8x16()[0xDC * 16 + row], row < 7 ? 0 : 0xFF) << row;
        }
        EXPECT_NE(vga_font_8x16()[0xB3 * 16 + row], 0) << "vertical box line, row " << row;
    }
    for (int row = 0; row < 8; ++row)
        EXPECT_NE(bitmap_font_8x8()[0xB3 * 8 + row], 0);
    EXPECT_NE(bitmap_font_8x8()[0x9B * 8], 0) << "cent sign, not a slashed o";
    // » is « mirrored.
    auto mirror = [](uint8_t b) {
        uint8_t m = 0;
        for (int i = 0; i < 8; ++i)
            m = uint8_t(m | (((b >> i) & 1) << (7 - i)));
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

} // namespace
