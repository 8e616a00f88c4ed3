// The palettes a PC's colour adapter starts with.
#include "pc/picture.h"

#include <array>

namespace pc {
namespace {

// The DAC holds 6-bit intensities; shown as 8-bit by repeating the top bits.
constexpr uint8_t to8(int v6) { return static_cast<uint8_t>((v6 << 2) | (v6 >> 4)); }

constexpr std::array<std::array<int, 3>, 16> standard16 = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// Grey ramp of entries 16..31.
constexpr std::array<int, 16> greys = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32..247: nine blocks of 24 hues, for three intensities (high,
// medium, low) times three saturations. Each block walks the colour wheel from
// blue through magenta, red, yellow, green and cyan, using five levels from the
// weakest to the strongest channel value.
constexpr std::array<std::array<int, 5>, 9> block_levels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// Level index (0..4) of red, green and blue for each of the 24 hues.
constexpr std::array<std::array<int, 3>, 24> hue_steps = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

std::vector<Rgb> make16() {
    std::vector<Rgb> p;
    p.reserve(standard16.size());
    for (const auto& c : standard16) p.push_back(Rgb{to8(c[0]), to8(c[1]), to8(c[2])});
    return p;
}

std::vector<Rgb> make256() {
    std::vector<Rgb> p = make16();
    for (int g : greys) p.push_back(Rgb{to8(g), to8(g), to8(g)});
    for (const auto& levels : block_levels)
        for (const auto& h : hue_steps)
            p.push_back(Rgb{to8(levels[h[0]]), to8(levels[h[1]]), to8(levels[h[2]])});
    p.resize(256); // 248..255 black
    return p;
}

} // namespace

const std::vector<Rgb>& standard_16_colours() {
    static const std::vector<Rgb> p = make16();
    return p;
}

const std::vector<Rgb>& standard_256_colours() {
    static const std::vector<Rgb> p = make256();
    return p;
}

} // namespace pc
