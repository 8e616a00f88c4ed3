// The PC's bitmap fonts, in code page 437 order, for whoever draws text cells:
// the 8x16 set of the VGA text mode and the 8x8 set of the BIOS in graphics
// modes (also font 0 of the graphics library).
#pragma once

#include "pc/picture.h"

#include <cstdint>

namespace pc {

// 256 glyphs of 16 rows, one byte per row, bit 7 the leftmost pixel.
const uint8_t* vga_font_8x16();
// 256 glyphs of 8 rows, one byte per row, bit 7 the leftmost pixel.
const uint8_t* bitmap_font_8x8();

// Draws the 8x8 glyph of `code` with its top-left pixel at (x, y): its set
// pixels in `colour` and, when `ground` is 0..255, the others in `ground`
// (a BIOS writes the whole cell); with ground -1 they are left alone. Pixels
// outside the picture are skipped.
void draw_glyph_8x8(Picture& picture, int x, int y, uint8_t code, uint8_t colour, int ground = -1);
// The same with the 8x16 glyph of the VGA text mode.
void draw_glyph_8x16(Picture& picture, int x, int y, uint8_t code, uint8_t colour, int ground = -1);

} // namespace pc
