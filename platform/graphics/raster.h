// Rasterising on a picture (private to the graphics library): lines with a
// pattern and width, circles and arcs, filled rectangles and the flood fill.
// Coordinates here are absolute picture pixels; every pixel is cut to a
// clip rectangle that lies inside the picture.
#pragma once

#include "pc/picture.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace pc::raster {

// Inclusive pixel bounds.
struct Rect {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// How lines and curves are drawn: 16-bit on/off pattern (bit 15 first,
// restarted at every line) and width 1 or 3.
struct Pen {
    uint8_t colour;
    uint16_t pattern = 0xFFFF;
    int width = 1;
};

void plot(Picture& picture, const Rect& clip, int x, int y, uint8_t colour);
// Bresenham from (x1, y1) to (x2, y2), both ends included. A wide line is
// three pixels across its minor axis.
void line(Picture& picture, const Rect& clip, int x1, int y1, int x2, int y2, const Pen& pen);
// Every pixel of the rectangle, row by row (either corner order).
void fill_rect(Picture& picture, const Rect& clip, int x1, int y1, int x2, int y2, uint8_t colour);
// The part of the circle from start_deg to end_deg, counter-clockwise from
// 3 o'clock; through 0 when end < start, the whole circle when end is 360 or
// more past start. The pattern of the pen is not used.
void arc(Picture& picture, const Rect& clip, int cx, int cy, int radius, int start_deg, int end_deg,
         const Pen& pen);

// Scanline flood fill of the 4-connected region of pixels other than
// `border` around the seed, never leaving `bounds`. Keeps its work lists
// between calls.
class FloodFill {
public:
    void run(Picture& picture, const Rect& bounds, int x, int y, uint8_t border, uint8_t colour);

private:
    struct Span {
        int y, left, right;
    };
    void scan(int y, int left, int right);
    int fill_run(int y, int x, size_t at);

    Picture* picture_ = nullptr;
    Rect bounds_{};
    uint8_t border_ = 0, colour_ = 0;
    // Per row of the bounds, the runs filled so far, sorted and disjoint. A
    // run is always a whole maximal run of non-border pixels, so one pixel of
    // it tells whether it was done.
    std::vector<std::vector<std::pair<int, int>>> runs_;
    std::vector<Span> pending_;
};

} // namespace pc::raster
