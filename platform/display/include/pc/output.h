// How a backend shows the picture and plays the speaker: the user's choices
// (scaling, full screen, window size, sound), and where the picture lands in
// an output of a given size.
#pragma once

namespace pc {

// The size a window and integer scaling take whole multiples of: the VGA's
// 640x480, the shape every picture is shown at.
inline constexpr int base_w_px = 640, base_h_px = 480;

// How the picture is stretched to 4:3 in the window or on the full screen.
enum class Scaling {
    sharp,   // whole-number enlargement, then smoothed the rest of the way
    integer, // whole multiples of 640x480 only (smaller when the window is)
    fit,     // the largest 4:3 picture, smoothed
};

struct OutputOptions {
    Scaling scaling = Scaling::sharp;
    bool full_screen = false; // start in full screen
    int window_scale = 0;     // window of 640x480 times this; 0: 2 when the screen has room, else 1
    bool sound = true;        // the speaker plays at all
    int volume_percent = 50;  // loudness of the speaker, 0..100
};

// The picture's place in an output of out_w x out_h pixels, and for sharp
// scaling the whole factors it is first enlarged by (1 when not enlarged).
// Letterbox bars are what lies outside the rectangle.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
    int enlarge_x = 1, enlarge_y = 1;
    bool smooth = false; // linear filtering for the last step
};
Placement place_picture(Scaling scaling, int out_w, int out_h, int picture_w, int picture_h);

// The smallest window a picture is shown in.
inline constexpr int minimum_window_w = 320, minimum_window_h = 240;

// The size a window starts at, given the room for it on the desktop (its
// usable area, without panels, less the window's frame; 0 when unknown):
// 640x480 times `scale`, or for scale 0 twice that when the room holds it,
// else once. A window the room cannot hold is made the largest 4:3 one it
// can, so that no part of it, title bar and all, starts off the screen.
struct WindowSize {
    int w = 0, h = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize starting_window_size(int scale, int room_w, int room_h);

} // namespace pc
