// The bitmap fonts of pc/fonts.h: the generated glyph tables and the cell
// drawing the console uses over a graphics picture.
#include "pc/fonts.h"

#include "pc/fontdata.h"

namespace pc {

const uint8_t *vga_font_8x16() {
    return fontdata::vga_8x16;
}
const uint8_t *bitmap_font_8x8() {
    return fontdata::bitmap_8x8;
}

void draw_glyph_8x8(Picture &picture, int x, int y, uint8_t code, uint8_t colour, int ground) {
    const uint8_t *glyph = fontdata::bitmap_8x8 + code * 8;
    for (int row = 0; row < 8; ++row) {
        if (y + row < 0 || y + row >= picture.height()) continue;
        uint8_t *line = picture.row(y + row);
        for (int col = 0; col < 8; ++col) {
            if (x + col < 0 || x + col >= picture.width()) continue;
            if (glyph[row] & (0x80 >> col))
                line[x + col] = colour;
            else if (ground >= 0)
                line[x + col] = static_cast<uint8_t>(ground);
        }
    }
}

} // namespace pc
