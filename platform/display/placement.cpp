// Where the picture lands in the window: always 4:3, centred, black around.
#include "pc/output.h"

#include <algorithm>

namespace pc {
namespace {

// The 4:3 shape every picture is shown at, whatever its own size (the
// 400-line text mode and the 200-line mode were shown on a 4:3 monitor).
constexpr int aspect_w = 4, aspect_h = 3;

Placement centred(int out_w, int out_h, int w, int h) {
    Placement p;
    p.w = w;
    p.h = h;
    p.x = (out_w - w) / 2;
    p.y = (out_h - h) / 2;
    return p;
}

int ceil_div(int a, int b) { return (a + b - 1) / b; }

} // namespace

Placement place_picture(Scaling scaling, int out_w, int out_h, int picture_w, int picture_h) {
    if (out_w <= 0 || out_h <= 0 || picture_w <= 0 || picture_h <= 0) return {};
    int fit_h = std::min(out_h, out_w * aspect_h / aspect_w);
    int fit_w = fit_h * aspect_w / aspect_h;
    if (scaling == Scaling::integer) {
        int k = std::min(out_w / base_w_px, out_h / base_h_px);
        if (k >= 1) return centred(out_w, out_h, base_w_px * k, base_h_px * k);
        return centred(out_w, out_h, fit_w, fit_h);
    }
    Placement p = centred(out_w, out_h, fit_w, fit_h);
    p.smooth = true;
    if (scaling == Scaling::sharp) {
        // Enlarged by whole factors first until each picture pixel is at least
        // as large as it will be shown, then brought down smoothly: every
        // pixel stays a crisp block, and only where two meet does one line of
        // screen pixels blend them, so all rows look the same height.
        p.enlarge_x = std::max(1, ceil_div(fit_w, picture_w));
        p.enlarge_y = std::max(1, ceil_div(fit_h, picture_h));
    }
    return p;
}

WindowSize starting_window_size(int scale, int room_w, int room_h) {
    const bool known = room_w > 0 && room_h > 0;
    if (scale <= 0) scale = !known || (room_w >= 2 * base_w_px && room_h >= 2 * base_h_px) ? 2 : 1;
    WindowSize size{base_w_px * scale, base_h_px * scale};
    if (known && (size.w > room_w || size.h > room_h)) {
        size.h = std::max(minimum_window_h, std::min(room_h, room_w * aspect_h / aspect_w));
        size.h -= size.h % aspect_h; // exactly 4:3
        size.w = size.h * aspect_w / aspect_h;
    }
    return size;
}

} // namespace pc
