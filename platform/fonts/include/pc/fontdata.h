// The font tables fontgen generates at build time: the two bitmap sets in
// code page 437 order (served to their users by pc/fonts.h) and the three
// Hershey stroked faces the graphics library draws its fonts 2, 5 and 7 from.
#pragma once

#include <cstdint>

namespace pc::fontdata {

// One byte per glyph row, bit 7 the leftmost pixel.
extern const uint8_t bitmap_8x8[256 * 8];
extern const uint8_t vga_8x16[256 * 16];

// A vertex in Hershey units: x from the glyph's centre, y down from the
// middle of the em (capitals span -12..9, 9 is the baseline). x == pen_up
// lifts the pen.
struct StrokePoint {
    int8_t x, y;
};
constexpr int8_t pen_up = -128;

// left and right bound the glyph's advance; its vertices are
// points[first .. first + count).
struct StrokeGlyph {
    int8_t left, right;
    uint16_t first, count;
};

// A face: the glyphs of ASCII 32..127 in order.
struct StrokeFace {
    const StrokeGlyph* glyphs;
    const StrokePoint* points;
};

extern const StrokeFace small_face;          // Hershey simplex sans
extern const StrokeFace script_face;         // Hershey simplex script
extern const StrokeFace triplex_script_face; // Hershey complex script

} // namespace pc::fontdata
