// Pictures and their indexed PNG form.
#include "pc/picture.h"

#include <cstdio>
#include <memory>
#include <png.h>
#include <zlib.h>

namespace pc {
namespace {

// Moves pictures between memory and PNG files through libpng. Both writers check their sizes and
// then share one function, to which they pass their own colour type, palette, row length and
// deflate level. The two readers go separate ways: Picture::read_png takes the file row by row and
// keeps palette indices, while read_rgba_png lets libpng's simplified interface convert the
// pixels. Failure comes back as false or an empty optional, and a File handle closes itself when
// its function returns.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An 8-bit PNG of `colour_type`, its rows `row_bytes` apart from `pixels` on,
// deflated at `level`; `plte` is the palette of a palette picture. False when
// the file cannot be written.
bool write_png_file(const std::string& path, int width, int height, int colour_type, int level,
                    const std::vector<png_color>& plte, const uint8_t* pixels, size_t row_bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info stays null when png is null, so one test covers both failures; the destroy call accepts
    // a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error handlers given, libpng reports an error in a later call by jumping back here
    // with a nonzero result, so those calls go unchecked.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * row_bytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // stdio may still hold the last bytes, and the closer ignores what fclose returns, so a full
    // disk has to show up here.
    return std::fflush(file.get()) == 0;
}

} // namespace

Picture::Picture(int width, int height, int colours)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0),
      palette_(static_cast<size_t>(colours)) {}

bool Picture::write_png(const std::string& path) const {
    // A default-constructed Picture stops here, before fopen could empty a file already at that
    // path.
    if (width_ <= 0 || height_ <= 0 || palette_.empty()) return false;
    std::vector<png_color> plte;
    for (const Rgb& c : palette_) plte.push_back(png_color{c.r, c.g, c.b});
    // Snapshots are written while a program runs (exit.png at every headless
    // exit): the fastest deflate level, whose files are a little larger.
    return write_png_file(path, width_, height_, PNG_COLOR_TYPE_PALETTE, Z_BEST_SPEED, plte, pixels_.data(),
                          static_cast<size_t>(width_));
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    // A longer buffer passes and its surplus is ignored; 32x32 pixels need 4096 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < row_bytes * static_cast<size_t>(height)) return false;
    return write_png_file(path, width, height, PNG_COLOR_TYPE_RGBA, Z_DEFAULT_COMPRESSION, {}, rgba.data(),
                          row_bytes);
}

std::optional<RgbaImage> read_rgba_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set before PNG_IMAGE_SIZE, which works out four bytes a pixel from it; the finishing read
    // converts to this format.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::optional<Picture> Picture::read_png(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Picture picture;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // An 8-bit palette row is one byte per pixel, exactly what row(y) holds; an RGBA or 4-bit file
    // is turned away.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_colorp plte = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &plte, &colours);
    picture = Picture(static_cast<int>(png_get_image_width(png, info)),
                      static_cast<int>(png_get_image_height(png, info)), colours);
    // plte points into memory that info owns, so the colours are copied before the destroy call.
    for (int i = 0; i < colours; ++i)
        picture.palette_[static_cast<size_t>(i)] = Rgb{plte[i].red, plte[i].green, plte[i].blue};
    for (int y = 0; y < picture.height_; ++y) png_read_row(png, picture.row(y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

} // namespace pc
