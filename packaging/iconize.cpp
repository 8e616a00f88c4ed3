// iconize: turns a program's snapshot (an indexed PNG from {shot:NAME}) into a
// square RGBA icon of SIZE pixels: the picture scaled to fit, each icon pixel
// the mean of the picture pixels it covers, the margins transparent.
//
//   iconize SNAPSHOT.png SIZE ICON.png
#include "pc/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconize SNAPSHOT.png SIZE ICON.png\n");
        return 2;
    }
    auto shot = pc::Picture::read_png(argv[1]);
    const int size = std::atoi(argv[2]);
    if (!shot || shot->width() == 0 || size < 1 || size > 1024) {
        std::fprintf(stderr, "iconize: %s is not a snapshot, or %s is not a size\n", argv[1], argv[2]);
        return 1;
    }
    // The whole picture in the square, its sides kept in proportion.
    const int w = shot->width(), h = shot->height(), side = std::max(w, h);
    const int out_w = std::max(1, size * w / side), out_h = std::max(1, size * h / side);
    const int left = (size - out_w) / 2, top = (size - out_h) / 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < out_h; ++y) {
        for (int x = 0; x < out_w; ++x) {
            const int x0 = x * w / out_w, x1 = std::max(x0 + 1, (x + 1) * w / out_w);
            const int y0 = y * h / out_h, y1 = std::max(y0 + 1, (y + 1) * h / out_h);
            unsigned long r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t index = shot->at(sx, sy);
                    const pc::Rgb c = index < shot->palette().size() ? shot->palette()[index] : pc::Rgb{};
                    r += c.r, g += c.g, b += c.b, ++n;
                }
            uint8_t* p = rgba.data() + (static_cast<size_t>(top + y) * size + left + x) * 4;
            p[0] = static_cast<uint8_t>(r / n), p[1] = static_cast<uint8_t>(g / n),
            p[2] = static_cast<uint8_t>(b / n);
            p[3] = 255;
        }
    }
    if (!pc::write_rgba_png(argv[3], size, size, rgba)) {
        std::fprintf(stderr, "iconize: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
