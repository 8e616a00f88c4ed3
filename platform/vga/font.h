// The 8x16 glyphs the adapter loads into plane 2: code page 437 in order,
// 16 bytes a glyph, bit 7 the leftmost dot. Made at build time from the
// console-data font default8x16.
#pragma once

#include <array>
#include <cstdint>

namespace pc {
extern const std::array<uint8_t, 256 * 16> font8x16;
}
