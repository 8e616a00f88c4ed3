// The bitmap fonts of pc/fonts.h: the generated glyph tables and the cell
// drawing the console and the console box use over a graphics picture.
#include "pc/fonts.h"

#include "pc/fontdata.h"

namespace pc {

const uint8_t* vga_font_8x16() { return fontdata::vga_8x16; }
const uint8_t* bitmap_font_8x8() { return fontdata::bitmap_8x8; }

namespace {

// Draws an 8-pixel-wide glyph of `rows` rows; see draw_glyph_8x8.
void draw_glyph(Picture& picture, const uint8_t* glyph, int rows, int x, int y, uint8_t colour, int ground) {
    for (int row = 0; row < rows; ++row) {
        if (y + row < 0 || y + row >= picture.height()) continue;
        uint8_t* line = picture.row(y + row);
        for (int col = 0; col < 8; ++col) {
            if (x + col < 0 || x + col >= picture.width()) continue;
            if (glyph[row] & (0x80 >> col))
                line[x + col] = colour;
            else if (ground >= 0)
                line[x + col] = static_cast<uint8_t>(ground);
        }
    }
}

} // namespace

void draw_glyph_8x8(Picture& picture, int x, int y, uint8_t code, uint8_t colour, int ground) {
    draw_glyph(picture, fontdata::bitmap_8x8 + code * 8, 8, x, y, colour, ground);
}

void draw_glyph_8x16(Picture& picture, int x, int y, uint8_t code, uint8_t colour, int ground) {
    draw_glyph(picture, fontdata::vga_8x16 + code * 16, 16, x, y, colour, ground);
}

} // namespace pc
