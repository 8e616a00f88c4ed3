// Text drawing: the bitmap font and the stroked faces. A stroked glyph is a
// set of polylines in Hershey units; the code page 437 letters the faces lack
// are composed once, at first use, from a base letter and a mark (Face).
// Start reading at draw().
#include "text.h"

#include "pc/fontdata.h"
#include "pc/fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pc::text {
namespace {

struct Point {
    float x, y;
};
using Stroke = std::vector<Point>;

struct Outline {
    float left = 0, right = 0; // the advance runs from left to right
    std::vector<Stroke> strokes;

    struct Box {
        float left, top, right, bottom;
        float centre() const { return (left + right) / 2; }
    };
    Box ink() const {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& s : strokes)
            for (auto p : s) {
                b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
                b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y);
            }
        return b;
    }
    template <class F> void transform(F f) {
        for (auto& s : strokes)
            for (auto& p : s) p = f(p);
    }
};

// Strokes written as Hershey writes them: pairs of letters, 'R' + coordinate,
// " R" lifting the pen.
std::vector<Stroke> hershey(const char* pairs) {
    std::vector<Stroke> strokes(1);
    for (; pairs[0] && pairs[1]; pairs += 2) {
        if (pairs[0] == ' ')
            strokes.emplace_back();
        else
            strokes.back().push_back({float(pairs[0] - 'R'), float(pairs[1] - 'R')});
    }
    return strokes;
}

// Marks over or under a base letter, centred on its ink. Marks above have
// their bottom at y 0 (up is negative); marks below hang from y 0.
enum class Mark { none, acute, grave, circumflex, diaeresis, tilde, ring, cedilla, bar, underline };
struct MarkShape {
    Mark mark;
    bool below;
    const char* strokes;
};
constexpr MarkShape mark_shapes[] = {
    {Mark::acute, false, "QRTN"},         {Mark::grave, false, "SRPN"},
    {Mark::circumflex, false, "ORROUR"},  {Mark::diaeresis, false, "OROQ RURUQ"},
    {Mark::tilde, false, "NROPQPSRURVP"}, {Mark::ring, false, "QRSRTQTOSNQNPOPQQR"},
    {Mark::cedilla, true, "RRRTTURWPW"},
};

// How the base letter itself is changed: i loses its dot under a mark; ¿ and
// ¡ are ? and ! turned over; ª and º are small raised letters; « and » are
// two small < or >.
enum class Shape { plain, dotless, turned, raised, doubled };
struct Composite {
    uint8_t code;
    char base;
    Mark mark;
    Shape shape = Shape::plain;
};
constexpr Composite composites[] = {
    {0x80, 'C', Mark::cedilla},
    {0x81, 'u', Mark::diaeresis},
    {0x82, 'e', Mark::acute},
    {0x83, 'a', Mark::circumflex},
    {0x84, 'a', Mark::diaeresis},
    {0x85, 'a', Mark::grave},
    {0x86, 'a', Mark::ring},
    {0x87, 'c', Mark::cedilla},
    {0x88, 'e', Mark::circumflex},
    {0x89, 'e', Mark::diaeresis},
    {0x8A, 'e', Mark::grave},
    {0x8B, 'i', Mark::diaeresis, Shape::dotless},
    {0x8C, 'i', Mark::circumflex, Shape::dotless},
    {0x8D, 'i', Mark::grave, Shape::dotless},
    {0x8E, 'A', Mark::diaeresis},
    {0x8F, 'A', Mark::ring},
    {0x90, 'E', Mark::acute},
    {0x93, 'o', Mark::circumflex},
    {0x94, 'o', Mark::diaeresis},
    {0x95, 'o', Mark::grave},
    {0x96, 'u', Mark::circumflex},
    {0x97, 'u', Mark::grave},
    {0x98, 'y', Mark::diaeresis},
    {0x99, 'O', Mark::diaeresis},
    {0x9A, 'U', Mark::diaeresis},
    {0x9B, 'c', Mark::bar},
    {0xA0, 'a', Mark::acute},
    {0xA1, 'i', Mark::acute, Shape::dotless},
    {0xA2, 'o', Mark::acute},
    {0xA3, 'u', Mark::acute},
    {0xA4, 'n', Mark::tilde},
    {0xA5, 'N', Mark::tilde},
    {0xA6, 'a', Mark::underline, Shape::raised},
    {0xA7, 'o', Mark::underline, Shape::raised},
    {0xA8, '?', Mark::none, Shape::turned},
    {0xAD, '!', Mark::none, Shape::turned},
    {0xAE, '<', Mark::none, Shape::doubled},
    {0xAF, '>', Mark::none, Shape::doubled},
    {0xFF, ' ', Mark::none}, // no-break space
};

constexpr float mark_gap = 6; // units between a letter and its mark: a pixel and more at small sizes
// Over a capital the mark sits closer: no dot or ascender of a small letter
// is in the way, and the face stays low enough that a line of the small
// font, accents and descenders, fits the 15-pixel rows of size 5.
constexpr float capital_mark_gap = 3;
constexpr float small_scale = 0.6f;
constexpr float dot_units = 2; // a stroke no wider or taller than this is a dot

class Face {
public:
    Face(const fontdata::StrokeFace& data, float letter_spacing, float space_units, bool narrow_dots) {
        for (int c = 32; c < 128; ++c) {
            const auto& g = data.glyphs[c - 32];
            Outline& o = glyphs_[c];
            o.left = g.left, o.right = g.right;
            o.strokes.emplace_back();
            for (int i = 0; i < g.count; ++i) {
                auto p = data.points[g.first + i];
                if (p.x == fontdata::pen_up)
                    o.strokes.emplace_back();
                else
                    o.strokes.back().push_back({float(p.x), float(p.y)});
            }
            std::erase_if(o.strokes, [](const Stroke& s) { return s.empty(); });
            if (narrow_dots) narrow(o);
        }
        cap_top_ = glyphs_['H'].ink().top;
        x_top_ = glyphs_['x'].ink().top;
        baseline_ = glyphs_['H'].ink().bottom;
        for (int c = 128; c < 256; ++c) glyphs_[c] = placeholder();
        glyphs_[127] = placeholder();
        for (const auto& c : composites) glyphs_[c.code] = compose(c);
        for (int c = 33; c < 256; ++c) glyphs_[c].right += letter_spacing;
        if (space_units > 0) glyphs_[' '].left = -space_units / 2, glyphs_[' '].right = space_units / 2;
        top_ = 0, bottom_ = 0;
        for (int c = 32; c < 256; ++c) {
            if (glyphs_[c].strokes.empty()) continue;
            auto b = glyphs_[c].ink();
            top_ = std::min(top_, b.top), bottom_ = std::max(bottom_, b.bottom);
        }
    }

    const Outline& glyph(uint8_t code) const { return glyphs_[code]; }
    float top() const { return top_; }
    float bottom() const { return bottom_; }

private:
    // A dot (the small diamond of ':', ';', '.', 'i'...) becomes a short
    // upright stroke at its centre. Where a face is drawn a fraction of a
    // pixel to the unit, a diamond rounds to one column or two depending on
    // where the character starts; the two dots of ':' could then stand in
    // neighbouring columns. A stroke at one x always lands in one column.
    static void narrow(Outline& o) {
        for (auto& s : o.strokes) {
            Outline one;
            one.strokes.push_back(s);
            auto b = one.ink();
            if (s.size() < 2 || b.right - b.left > dot_units || b.bottom - b.top > dot_units) continue;
            s = {{b.centre(), b.top}, {b.centre(), b.bottom}};
        }
    }

    // A hollow box of a capital's height: a code the face has no glyph for.
    Outline placeholder() const {
        Outline o;
        o.left = -7, o.right = 7;
        o.strokes.push_back({{-4, cap_top_}, {4, cap_top_}, {4, baseline_}, {-4, baseline_}, {-4, cap_top_}});
        return o;
    }

    Outline compose(const Composite& c) const {
        Outline o = glyphs_[static_cast<uint8_t>(c.base)];
        auto ink = o.ink();
        switch (c.shape) {
        case Shape::plain:
            break;
        case Shape::dotless:
            std::erase_if(o.strokes, [&](const Stroke& s) {
                return std::all_of(s.begin(), s.end(), [&](Point p) { return p.y < x_top_; });
            });
            break;
        case Shape::turned:
            o.transform([&](Point p) {
                return Point{ink.left + ink.right - p.x, ink.top + ink.bottom - p.y};
            });
            break;
        case Shape::raised: {
            float lift = cap_top_ - (baseline_ + (ink.top - baseline_) * small_scale);
            o.transform([&](Point p) {
                return Point{ink.centre() + (p.x - ink.centre()) * small_scale,
                             baseline_ + (p.y - baseline_) * small_scale + lift};
            });
            break;
        }
        case Shape::doubled: {
            float mid = (ink.top + ink.bottom) / 2, half = (ink.right - ink.left) * small_scale / 2;
            Outline one = o;
            o.strokes.clear();
            for (float shift : {-half, half}) {
                Outline copy = one;
                copy.transform([&](Point p) {
                    return Point{ink.centre() + (p.x - ink.centre()) * small_scale + shift,
                                 mid + (p.y - mid) * small_scale};
                });
                o.strokes.insert(o.strokes.end(), copy.strokes.begin(), copy.strokes.end());
            }
            break;
        }
        }
        add_mark(o, c.mark, c.base >= 'A' && c.base <= 'Z' ? capital_mark_gap : mark_gap);
        return o;
    }

    void add_mark(Outline& o, Mark mark, float gap) const {
        if (mark == Mark::none) return;
        auto ink = o.ink();
        if (mark == Mark::bar) {
            o.strokes.push_back({{ink.centre(), ink.top - mark_gap}, {ink.centre(), ink.bottom + mark_gap}});
            return;
        }
        if (mark == Mark::underline) {
            o.strokes.push_back({{ink.left, ink.bottom + mark_gap}, {ink.right, ink.bottom + mark_gap}});
            return;
        }
        for (const auto& m : mark_shapes) {
            if (m.mark != mark) continue;
            float y0 = m.below ? ink.bottom : ink.top - gap;
            for (auto s : hershey(m.strokes)) {
                for (auto& p : s) p = {p.x + ink.centre(), p.y + y0};
                o.strokes.push_back(std::move(s));
            }
        }
    }

    std::array<Outline, 256> glyphs_;
    float cap_top_ = 0, x_top_ = 0, baseline_ = 0, top_ = 0, bottom_ = 0;
};

// The stroked fonts: their face, pixels per unit at size 1 along the text and
// across it, and spacing in units: extra advance after each letter and the
// space's advance (0: the face's own). These are the fonts' own metrics, one
// set for every program: the small font is narrow, so that a letter fits a
// 6-pixel step at size 4, its letters close enough together that a message of
// twenty letters at size 6 stays clear of a small window's frame, and its
// spaces wide, so that a text set out with runs of spaces takes the width a
// screen gives it.
struct StrokedFont {
    int font;
    const fontdata::StrokeFace& data;
    float along, across;
    float letter_spacing, space_units;
    bool narrow_dots; // dots drawn as upright strokes (see Face::narrow)
};
const StrokedFont stroked_fonts[] = {
    {2, fontdata::small_face, 0.0525f, 0.085f, 8, 33, true},
    {5, fontdata::script_face, 0.19f, 0.19f, 0, 0, false},
    {7, fontdata::triplex_script_face, 0.22f, 0.22f, 0, 0, false},
};

struct Scaled {
    const Face* face;
    float along, across;
};

// Each face is made the first time its font is used: a program draws in one
// or two of them.
Scaled stroked(const Style& style) {
    static std::array<std::unique_ptr<Face>, std::size(stroked_fonts)> faces;
    for (size_t i = 0; i < std::size(stroked_fonts); ++i) {
        const StrokedFont& f = stroked_fonts[i];
        if (f.font != style.font) continue;
        if (!faces[i])
            faces[i] = std::make_unique<Face>(f.data, f.letter_spacing, f.space_units, f.narrow_dots);
        return {faces[i].get(), f.along * float(style.size), f.across * float(style.size)};
    }
    return {nullptr, 0, 0};
}

bool control(uint8_t c) { return c < 32; }

int px(float v) { return static_cast<int>(std::lround(v)); }

float stroked_units(const Face& face, const char* text) {
    float units = 0;
    for (const char* p = text; *p; ++p) {
        const auto& g = face.glyph(static_cast<uint8_t>(*p));
        units += g.right - g.left;
    }
    return units;
}

} // namespace

bool known_font(int font) { return font == 0 || stroked(Style{font, 0, 1}).face; }

int width(const Style& style, const char* text) {
    // A stroke may end on the last advance itself: that pixel is inside too.
    if (auto s = stroked(style); s.face) return *text ? px(stroked_units(*s.face, text) * s.along) + 1 : 0;
    int n = 0;
    for (const char* p = text; *p; ++p) n += !control(static_cast<uint8_t>(*p));
    return n * 8 * style.size;
}

int height(const Style& style) {
    if (auto s = stroked(style); s.face) return px((s.face->bottom() - s.face->top()) * s.across) + 1;
    return 8 * style.size;
}

namespace {

// Where the text's box starts and which way it runs: (u, v) are pixels along
// and across the text from the start of its box; turned text reads upwards,
// so its start is the bottom of the box. Nothing here may depend on what
// follows a character: a text field erases its last character by drawing the
// shorter text over the longer one.
struct Placement {
    int x, y, total;
    bool vertical;
    int to_x(int u, int v) const { return vertical ? x + v : x + std::max(u, 0); }
    int to_y(int u, int v) const { return vertical ? y + total - 1 - std::max(u, 0) : y + v; }
};

// Calls vertex(i, sx, sy) for every vertex of every stroke of the text in
// order, i counting from 0 at each stroke's first vertex.
template <typename Vertex>
void each_vertex(const Scaled& s, const Placement& at, const char* text, Vertex vertex) {
    float start = 0;
    for (const char* p = text; *p; ++p) {
        const auto& g = s.face->glyph(static_cast<uint8_t>(*p));
        for (const auto& stroke : g.strokes)
            for (size_t i = 0; i < stroke.size(); ++i) {
                int u = px((start + stroke[i].x - g.left) * s.along);
                int v = px((stroke[i].y - s.face->top()) * s.across);
                vertex(i, at.to_x(u, v), at.to_y(u, v));
            }
        start += g.right - g.left;
    }
}

// Each stroke: its first vertex a point, then a line to each next one.
void draw_strokes(Picture& picture, const raster::Rect& clip, const Scaled& s, const Placement& at,
                  const char* text, uint8_t colour) {
    raster::Pen pen{colour};
    int last_x = 0, last_y = 0;
    each_vertex(s, at, text, [&](size_t i, int sx, int sy) {
        if (i == 0)
            raster::plot(picture, clip, sx, sy, colour);
        else
            raster::line(picture, clip, last_x, last_y, sx, sy, pen);
        last_x = sx, last_y = sy;
    });
}

// The pixels a stroked text sets, as a mask of its box placed relative to
// the point it is drawn at. Lines and points move with their ends, so a
// text's pixels are the same wherever it goes: programs draw the same labels
// again and again (every redraw of a screen), and each is rasterised once
// and then laid on the picture a row at a time, cut to the clip.
struct Mask {
    int dx = 0, dy = 0, width = 0, height = 0;
    std::vector<uint8_t> bits; // FFh where the text sets the pixel, row by row
};

Mask rasterise(const Scaled& s, const Placement& origin, const char* text) {
    int left = 0, top = 0, right = -1, bottom = -1;
    each_vertex(s, origin, text, [&](size_t, int sx, int sy) {
        if (right < left) left = right = sx, top = bottom = sy;
        left = std::min(left, sx), right = std::max(right, sx);
        top = std::min(top, sy), bottom = std::max(bottom, sy);
    });
    Mask mask;
    if (right < left) return mask;
    // Every pixel of a line lies within its ends' box.
    Picture scratch(right - left + 1, bottom - top + 1, 256);
    Placement at = origin;
    at.x -= left, at.y -= top;
    draw_strokes(scratch, {0, 0, scratch.width() - 1, scratch.height() - 1}, s, at, text, 0xFF);
    mask.dx = left, mask.dy = top, mask.width = scratch.width(), mask.height = scratch.height();
    mask.bits = std::move(scratch.pixels());
    return mask;
}

// The masks of the texts drawn lately, by font, size, direction and text.
// Text fields draw a new text at every key, so the cache starts afresh
// when its masks hold this many bytes.
constexpr size_t cached_bytes = size_t{4} << 20;

const Mask& stroked_mask(const Style& style, const Scaled& s, const char* text) {
    static std::unordered_map<std::string, Mask> cache;
    static size_t bytes = 0;
    static std::string key; // kept, so that looking a text up allocates nothing
    key.clear();
    for (int n : {style.font, style.size, style.direction})
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += text;
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    Mask mask = rasterise(s, {0, 0, width(style, text), style.direction == 1}, text);
    if (bytes + mask.bits.size() > cached_bytes) cache.clear(), bytes = 0;
    bytes += mask.bits.size();
    return cache.emplace(key, std::move(mask)).first->second;
}

// The mask laid on the picture at (x, y) in `colour`, inside the clip.
void lay(Picture& picture, const raster::Rect& clip, int x, int y, const Mask& mask, uint8_t colour) {
    const int left = x + mask.dx, top = y + mask.dy;
    const int first_row = std::max(0, clip.top - top), end_row = std::min(mask.height, clip.bottom - top + 1);
    const int first_col = std::max(0, clip.left - left),
              end_col = std::min(mask.width, clip.right - left + 1);
    for (int r = first_row; r < end_row; ++r) {
        uint8_t* p = picture.row(top + r);
        const uint8_t* m = mask.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(mask.width);
        for (int c = first_col; c < end_col; ++c)
            p[left + c] = static_cast<uint8_t>((p[left + c] & ~m[c]) | (colour & m[c]));
    }
}

} // namespace

void draw(Picture& picture, const raster::Rect& clip, int x, int y, const Style& style, const char* text,
          uint8_t colour) {
    if (auto s = stroked(style); s.face) {
        lay(picture, clip, x, y, stroked_mask(style, s, text), colour);
        return;
    }

    const Placement at{x, y, width(style, text), style.direction == 1};
    const int n = style.size;
    int start = 0;
    for (const char* p = text; *p; ++p) {
        auto code = static_cast<uint8_t>(*p);
        if (control(code)) continue;
        const uint8_t* glyph = bitmap_font_8x8() + code * 8;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[row] & (0x80 >> col))) continue;
                // One font pixel is an n x n block.
                int u = start + col * n, v = row * n;
                raster::fill_rect(picture, clip, at.to_x(u, v), at.to_y(u, v), at.to_x(u + n - 1, v + n - 1),
                                  at.to_y(u + n - 1, v + n - 1), colour);
            }
        start += 8 * n;
    }
}

} // namespace pc::text
