// Polygon fillers: walk the four edges into per-row tables of the leftmost
// and rightmost x (and the values interpolated there), then draw one
// horizontal span per row. Also the phong map, the demo's one texture.
//
// The demo's cube stays well inside the screen; for any other polygon the
// edge tables take only rows 0-199 and the spans only columns 0-319, so
// nothing is ever written outside the buffer or the tables.
#include "kobran4.h"

#include <algorithm>
#include <cmath>

namespace kobran4 {

std::array<int32_t, screen_height> left_edge, right_edge;
std::array<edge_value, screen_height> edge_values;
std::array<uint8_t, texture_bytes> phong_map;

namespace {

constexpr int32_t flat_left_reset = 32000, flat_right_reset = -32000;
constexpr int32_t shaded_left_reset = 32766, shaded_right_reset = -32767;

void reset_edges(int32_t left, int32_t right) {
    left_edge.fill(left);
    right_edge.fill(right);
}

// Rows the polygon may cover: its y range cut to the screen.
void row_range(std::initializer_list<int32_t> ys, int32_t& ytop, int32_t& ybot) {
    ytop = std::max(std::min(ys), 0);
    ybot = std::min(std::max(ys), screen_height - 1);
}

// A row no edge reached keeps its reset values and gets no span.
bool row_reached(int32_t y) { return left_edge[size_t(y)] <= right_edge[size_t(y)]; }

// The part [first, last] of a span from x1 to x2 that lies on the screen.
bool clip_span(int32_t x1, int32_t x2, int32_t y, int32_t& first, int32_t& last) {
    if (y < 0 || y >= screen_height) return false;
    first = std::max(x1, 0);
    last = std::min(x2, screen_width - 1);
    return first <= last;
}

} // namespace

void hline(int32_t x1, int32_t x2, int32_t y, uint8_t colour, uint8_t* buffer) {
    int32_t first, last;
    if (!clip_span(std::min(x1, x2), std::max(x1, x2), y, first, last)) return;
    // A plain loop: the compiler turns it into wide stores without the cost
    // of a call for these short spans.
    for (uint8_t* p = buffer + y * screen_width + first; p <= buffer + y * screen_width + last; ++p)
        *p = colour;
}

void hline_add(int32_t x1, int32_t x2, int32_t y, uint8_t value, uint8_t* buffer) {
    int32_t first, last;
    if (!clip_span(std::min(x1, x2), std::max(x1, x2), y, first, last)) return;
    for (uint8_t* p = buffer + y * screen_width + first; p <= buffer + y * screen_width + last; ++p)
        *p = uint8_t(*p + value);
}

// The shade runs from shade1 at x1 toward shade2; the step is cut toward
// zero, so the shade at x2 never passes shade2.
void gouraud_hline(int32_t x1, int32_t x2, int32_t y, uint8_t shade1, uint8_t shade2, uint8_t* buffer) {
    int32_t step = x1 == x2 ? 0 : ((int32_t(shade2) - int32_t(shade1)) * 256) / (x2 - x1);
    int32_t first, last;
    if (!clip_span(x1, x2, y, first, last)) return;
    int32_t acc = (int32_t(shade1) << 8) + step * (first - x1);
    uint8_t* p = buffer + y * screen_width;
    for (int32_t x = first; x <= last; ++x, acc += step) p[x] = uint8_t(acc >> 8);
}

// Affine texture span; the steps are cut toward zero, so every texel read
// lies between the two end pairs, inside the 256x256 map.
void texture_hline(int32_t x1, int32_t x2, int32_t y, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2,
                   const uint8_t* texture, uint8_t* buffer) {
    int32_t du = 0, dv = 0;
    if (x1 != x2) {
        du = ((int32_t(u2) - int32_t(u1)) * 256) / (x2 - x1);
        dv = ((int32_t(v2) - int32_t(v1)) * 256) / (x2 - x1);
    }
    int32_t first, last;
    if (!clip_span(x1, x2, y, first, last)) return;
    // Between the two end pairs the accumulators stay in 0..FFFFh: unsigned
    // arithmetic gives the same texels and spares the sign extensions.
    auto accu = uint32_t((int32_t(u1) << 8) + du * (first - x1));
    auto accv = uint32_t((int32_t(v1) << 8) + dv * (first - x1));
    uint8_t* p = buffer + y * screen_width;
    // Unrolled: the loop's own overhead was a fifth of the span's time.
#pragma GCC unroll 4
    for (int32_t x = first; x <= last; ++x, accu += uint32_t(du), accv += uint32_t(dv))
        p[x] = texture[(accv & 0xFF00) + (accu >> 8)];
}

// x in 7-bit fixed point, from the upper end down; horizontal edges add nothing.
void scan_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (y0 == y1) return;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    int32_t slope = ((x1 - x0) * 128) / (y1 - y0);
    int32_t acc = x0 << 7;
    for (int32_t y = y0; y <= y1; ++y, acc += slope) {
        if (y < 0 || y >= screen_height) continue;
        int32_t X = acc >> 7;
        if (X < left_edge[size_t(y)]) left_edge[size_t(y)] = X;
        if (X > right_edge[size_t(y)]) right_edge[size_t(y)] = X;
    }
}

namespace {

// As scan_edge in 8-bit fixed point, carrying N values along the edge: at a
// new leftmost x the row keeps them in slots 0..N-1, at a new rightmost x in
// slots N..2N-1. Rows 1-199 only; on a tie the earlier edge's values stay
// (strict tests).
template <size_t N>
void scan_edge_carrying(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::array<uint8_t, N> from,
                        std::array<uint8_t, N> to) {
    if (y0 == y1) return;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), std::swap(from, to);
    int32_t xstep = ((x1 - x0) * 256) / (y1 - y0);
    std::array<int32_t, N> step, acc;
    for (size_t i = 0; i < N; ++i) {
        step[i] = ((int32_t(to[i]) - int32_t(from[i])) * 256) / (y1 - y0);
        acc[i] = int32_t(from[i]) << 8;
    }
    int32_t accx = x0 << 8;
    for (int32_t y = y0; y <= y1; ++y, accx += xstep) {
        if (y > 0 && y < screen_height) {
            int32_t X = accx >> 8;
            auto& row = edge_values[size_t(y)].b;
            if (X < left_edge[size_t(y)]) {
                left_edge[size_t(y)] = X;
                for (size_t i = 0; i < N; ++i) row[i] = uint8_t(acc[i] >> 8);
            }
            if (X > right_edge[size_t(y)]) {
                right_edge[size_t(y)] = X;
                for (size_t i = 0; i < N; ++i) row[N + i] = uint8_t(acc[i] >> 8);
            }
        }
        for (size_t i = 0; i < N; ++i) acc[i] += step[i];
    }
}

} // namespace

// One shade along the edge.
void scan_edge_gouraud(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t shade0, uint8_t shade1) {
    scan_edge_carrying<1>(x0, y0, x1, y1, {shade0}, {shade1});
}

// The texture pair (u, v) along the edge.
void scan_edge_texture(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t u0, uint8_t v0, uint8_t u1,
                       uint8_t v1) {
    scan_edge_carrying<2>(x0, y0, x1, y1, {u0, v0}, {u1, v1});
}

namespace {

template <class Span>
void fill_flat(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
               Span span) {
    reset_edges(flat_left_reset, flat_right_reset);
    int32_t ytop, ybot;
    row_range({y0, y1, y2, y3}, ytop, ybot);
    scan_edge(x0, y0, x1, y1);
    scan_edge(x1, y1, x2, y2);
    scan_edge(x2, y2, x3, y3);
    scan_edge(x3, y3, x0, y0);
    for (int32_t y = ytop; y <= ybot; ++y)
        if (row_reached(y)) span(y);
}

} // namespace

void flat_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
               uint8_t colour, uint8_t* buffer) {
    fill_flat(x0, y0, x1, y1, x2, y2, x3, y3,
              [&](int32_t y) { hline(left_edge[size_t(y)], right_edge[size_t(y)], y, colour, buffer); });
}

void flat_poly_add(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                   int32_t y3, uint8_t value, uint8_t* buffer) {
    fill_flat(x0, y0, x1, y1, x2, y2, x3, y3,
              [&](int32_t y) { hline_add(left_edge[size_t(y)], right_edge[size_t(y)], y, value, buffer); });
}

void gouraud_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                  int32_t y3, uint8_t shade0, uint8_t shade1, uint8_t shade2, uint8_t shade3,
                  uint8_t* buffer) {
    reset_edges(shaded_left_reset, shaded_right_reset);
    int32_t ytop, ybot;
    row_range({y0, y1, y2, y3}, ytop, ybot);
    if (ytop > screen_height - 2 || ybot <= 0) return;
    scan_edge_gouraud(x0, y0, x1, y1, shade0, shade1);
    scan_edge_gouraud(x1, y1, x2, y2, shade1, shade2);
    scan_edge_gouraud(x2, y2, x3, y3, shade2, shade3);
    scan_edge_gouraud(x3, y3, x0, y0, shade3, shade0);
    for (int32_t y = ytop; y <= ybot; ++y) {
        if (!row_reached(y)) continue;
        const auto& row = edge_values[size_t(y)].b;
        gouraud_hline(left_edge[size_t(y)], right_edge[size_t(y)], y, row[0], row[1], buffer);
    }
}

void texture_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                  int32_t y3, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2,
                  uint8_t u3, uint8_t v3, const uint8_t* texture, uint8_t* buffer) {
    reset_edges(shaded_left_reset, shaded_right_reset);
    int32_t ytop, ybot;
    row_range({y0, y1, y2, y3}, ytop, ybot);
    if (ytop > screen_height - 2 || ybot <= 0) return;
    scan_edge_texture(x0, y0, x1, y1, u0, v0, u1, v1);
    scan_edge_texture(x1, y1, x2, y2, u1, v1, u2, v2);
    scan_edge_texture(x2, y2, x3, y3, u2, v2, u3, v3);
    scan_edge_texture(x3, y3, x0, y0, u3, v3, u0, v0);
    for (int32_t y = ytop; y <= ybot; ++y) {
        if (!row_reached(y)) continue;
        const auto& row = edge_values[size_t(y)].b;
        texture_hline(left_edge[size_t(y)], right_edge[size_t(y)], y, row[0], row[1], row[2], row[3], texture,
                      buffer);
    }
}

// A soft light spot: 1 along row 0 and column 0, rising to 63 around the
// centre. k is a hair above pi/256, so 255k stays below pi and no sine is
// negative.
void make_phong_map(uint8_t* map) {
    constexpr double k = 0.01227189613067115;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            map[i * 256 + j] = uint8_t(1 + int(63.0 * (std::sin(i * k) * std::sin(j * k))));
}

} // namespace kobran4
