// iconize: turns a program's snapshot (an indexed PNG from {shot:NAME}) into a
// square RGBA icon of SIZE pixels: the picture scaled to fit, each icon pixel
// the mean of the picture pixels it covers, the margins transparent.
//
//   iconize SNAPSHOT.png SIZE ICON.png
#include "pc/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

bool write_rgba(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * size * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

} // namespace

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
            p[0] = static_cast<uint8_t>(r / n), p[1] = static_cast<uint8_t>(g / n), p[2] = static_cast<uint8_t>(b / n);
            p[3] = 255;
        }
    }
    if (!write_rgba(argv[3], size, rgba)) {
        std::fprintf(stderr, "iconize: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
