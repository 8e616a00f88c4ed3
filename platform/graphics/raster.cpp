// Rasterising primitives of the graphics library. Start at line() and
// FloodFill::run(); everything draws through plot() or row memsets.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace pc::raster {
namespace {

// A wide curve point: a plus of five pixels, which leaves no gaps however
// the curve turns.
void brush(Picture& picture, const Rect& clip, int x, int y, const Pen& pen) {
    plot(picture, clip, x, y, pen.colour);
    if (pen.width < 3) return;
    plot(picture, clip, x - 1, y, pen.colour);
    plot(picture, clip, x + 1, y, pen.colour);
    plot(picture, clip, x, y - 1, pen.colour);
    plot(picture, clip, x, y + 1, pen.colour);
}

int wrap_degrees(int deg) { return ((deg % 360) + 360) % 360; }

} // namespace

void plot(Picture& picture, const Rect& clip, int x, int y, uint8_t colour) {
    if (clip.contains(x, y)) picture.set(x, y, colour);
}

void line(Picture& picture, const Rect& clip, int x1, int y1, int x2, int y2, const Pen& pen) {
    // Horizontal and vertical lines (the sides of every box and bevel, the
    // dotted marks) give the same pixels as the steps below without them:
    // solid ones are a rectangle one or three pixels across, filled a row at
    // a time; patterned ones go straight along their axis. A single point
    // widens vertically, as x-major lines do.
    if (y1 == y2 || x1 == x2) {
        const int across = pen.width >= 3 ? 1 : 0;
        const bool along_row = y1 == y2;
        if (pen.pattern == 0xFFFF) {
            if (along_row)
                fill_rect(picture, clip, x1, y1 - across, x2, y1 + across, pen.colour);
            else
                fill_rect(picture, clip, x1 - across, y1, x1 + across, y2, pen.colour);
            return;
        }
        const int length = along_row ? std::abs(x2 - x1) : std::abs(y2 - y1);
        const int step_x = along_row ? (x1 < x2 ? 1 : -1) : 0, step_y = along_row ? 0 : (y1 < y2 ? 1 : -1);
        const int wide_x = along_row ? 0 : across, wide_y = along_row ? across : 0;
        for (int i = 0; i <= length; ++i) {
            if (!(pen.pattern & (0x8000u >> (i & 15)))) continue;
            const int x = x1 + i * step_x, y = y1 + i * step_y;
            plot(picture, clip, x, y, pen.colour);
            if (across) {
                plot(picture, clip, x - wide_x, y - wide_y, pen.colour);
                plot(picture, clip, x + wide_x, y + wide_y, pen.colour);
            }
        }
        return;
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
    bool x_major = dx >= -dy; // a wide line widens across its minor axis
    int err = dx + dy;
    for (unsigned i = 0;; ++i) {
        if (pen.pattern & (0x8000u >> (i & 15))) {
            plot(picture, clip, x1, y1, pen.colour);
            if (pen.width >= 3) {
                if (x_major) {
                    plot(picture, clip, x1, y1 - 1, pen.colour);
                    plot(picture, clip, x1, y1 + 1, pen.colour);
                } else {
                    plot(picture, clip, x1 - 1, y1, pen.colour);
                    plot(picture, clip, x1 + 1, y1, pen.colour);
                }
            }
        }
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += step_x;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += step_y;
        }
    }
}

void fill_rect(Picture& picture, const Rect& clip, int x1, int y1, int x2, int y2, uint8_t colour) {
    int left = std::max(std::min(x1, x2), clip.left), right = std::min(std::max(x1, x2), clip.right);
    int top = std::max(std::min(y1, y2), clip.top), bottom = std::min(std::max(y1, y2), clip.bottom);
    if (left > right || top > bottom) return;
    const size_t across = static_cast<size_t>(right - left + 1),
                 stride = static_cast<size_t>(picture.width());
    uint8_t* p = picture.row(top) + left;
    if (across == 1) { // a column (vertical lines): one store a row
        for (int y = top; y <= bottom; ++y, p += stride) *p = colour;
        return;
    }
    for (int y = top; y <= bottom; ++y, p += stride) std::memset(p, colour, across);
}

void arc(Picture& picture, const Rect& clip, int cx, int cy, int radius, int start_deg, int end_deg,
         const Pen& pen) {
    if (radius < 0) return;
    double start = wrap_degrees(start_deg), end = wrap_degrees(end_deg);
    bool whole = end_deg - start_deg >= 360 || (start == end && start_deg != end_deg);
    if (end < start) end += 360; // through 0 degrees
    // A pixel belongs to the arc when its angle lies within half a pixel of it.
    double slack = 0.5 / std::max(radius, 1) * 180 / std::numbers::pi;
    auto point = [&](int dx, int dy) {
        if (!whole) {
            double a = std::atan2(-dy, dx) * 180 / std::numbers::pi; // screen y runs down
            if (a < 0) a += 360;
            bool inside = (a >= start - slack && a <= end + slack) ||
                          (a + 360 >= start - slack && a + 360 <= end + slack);
            if (!inside) return;
        }
        brush(picture, clip, cx + dx, cy + dy, pen);
    };
    // Midpoint circle: one octant, mirrored eight ways.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        point(x, -y), point(y, -x), point(-y, -x), point(-x, -y);
        point(-x, y), point(-y, x), point(y, x), point(x, y);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void FloodFill::run(Picture& picture, const Rect& bounds, int x, int y, uint8_t border, uint8_t colour) {
    if (!bounds.contains(x, y) || picture.at(x, y) == border) return;
    picture_ = &picture;
    bounds_ = bounds;
    border_ = border;
    colour_ = colour;
    runs_.resize(static_cast<size_t>(bounds.bottom - bounds.top + 1));
    for (auto& row : runs_) row.clear();
    pending_.clear();
    fill_run(y, x, 0);
    while (!pending_.empty()) {
        Span s = pending_.back();
        pending_.pop_back();
        if (s.y > bounds_.top) scan(s.y - 1, s.left, s.right);
        if (s.y < bounds_.bottom) scan(s.y + 1, s.left, s.right);
    }
}

// Fills every run of row y that touches columns left..right and is not done yet.
void FloodFill::scan(int y, int left, int right) {
    const auto& runs = runs_[static_cast<size_t>(y - bounds_.top)];
    const uint8_t* row = picture_->row(y);
    size_t k = 0;
    for (int x = left; x <= right;) {
        while (k < runs.size() && runs[k].second < x) ++k;
        if (k < runs.size() && runs[k].first <= x) {
            x = runs[k].second + 1; // done already
        } else if (row[x] == border_) {
            ++x;
        } else {
            x = fill_run(y, x, k) + 1;
        }
    }
}

// Fills the maximal run of non-border pixels of row y through column x,
// records it at index `at` of the row's runs and queues its neighbours.
// Returns the run's last column.
int FloodFill::fill_run(int y, int x, size_t at) {
    uint8_t* row = picture_->row(y);
    int left = x;
    while (left > bounds_.left && row[left - 1] != border_) --left;
    auto* stop =
        static_cast<uint8_t*>(std::memchr(row + x, border_, static_cast<size_t>(bounds_.right - x + 1)));
    int right = stop ? static_cast<int>(stop - row) - 1 : bounds_.right;
    std::memset(row + left, colour_, static_cast<size_t>(right - left + 1));
    auto& runs = runs_[static_cast<size_t>(y - bounds_.top)];
    runs.insert(runs.begin() + static_cast<long>(at), {left, right});
    pending_.push_back({y, left, right});
    return right;
}

} // namespace pc::raster
