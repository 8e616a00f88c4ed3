// An indexed picture: one palette index per pixel and the palette in force.
// Every screen mode of the emulated PC ends up as one of these; backends show
// it and snapshots write it as an 8-bit indexed PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Picture {
public:
    Picture() = default;
    // A black picture; the palette has `colours` entries (16 or 256), all black.
    Picture(int width, int height, int colours);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void set(int x, int y, uint8_t index) { pixels_[static_cast<size_t>(y) * width_ + x] = index; }
    uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<Rgb>& palette() { return palette_; }
    const std::vector<Rgb>& palette() const { return palette_; }

    // 8-bit indexed PNG with the palette as its PLTE chunk. False when the file
    // cannot be written.
    bool write_png(const std::string& path) const;
    // Reads a PNG written by write_png (tests use it to check snapshots).
    static std::optional<Picture> read_png(const std::string& path);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Rgb> palette_;
};

// An 8-bit RGBA PNG of width x height pixels from `rgba`, four bytes a pixel,
// row after row from the top. False when the file cannot be written.
bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// A PNG of any kind read as 8-bit RGBA (a program's icon).
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // four bytes a pixel, row after row from the top
};
std::optional<RgbaImage> read_rgba_png(const std::string& path);

// The 16 standard colours of a PC's colour adapter, as 8-bit RGB.
const std::vector<Rgb>& standard_16_colours();
// The standard default 256-colour VGA palette: the 16 colours, the grey ramp
// 16-31, then the hue blocks of three intensities and saturations.
const std::vector<Rgb>& standard_256_colours();

} // namespace pc
