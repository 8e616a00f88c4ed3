// Text of the graphics library (private): font 0, the 8x8 bitmap set
// enlarged by whole pixels, and the stroked fonts 2 (small), 5 (script) and
// 7 (triplex script) drawn from Hershey faces. Text is placed by the top-left
// corner of its box; direction 1 turns it a quarter left (it reads upwards).
#pragma once

#include "raster.h"

#include <cstdint>

namespace pc::text {

struct Style {
    int font = 0, direction = 0, size = 1;
};

bool known_font(int font);
// Pixels along the text and across it; both are the box the text is drawn in.
int width(const Style& style, const char* text);
int height(const Style& style);
// Draws the text's set pixels only; codes below 32 draw nothing.
void draw(Picture& picture, const raster::Rect& clip, int x, int y, const Style& style, const char* text,
          uint8_t colour);

} // namespace pc::text
