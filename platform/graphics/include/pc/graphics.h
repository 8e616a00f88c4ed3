// The graphics library of the emulated PC: a BGI-style set of drawing
// operations on the display's picture, in 640x480 with 16 colours (driver
// detect) or 256 colours (the user driver "SVGA256" in mode 2).
//
// Coordinates are relative to the current viewport; colours are palette
// indices (16 draws black in the 16-colour mode too: it is taken modulo the
// number of colours).
#pragma once

#include <cstdint>

namespace pc {

enum GraphicsDriver { DETECT = 0 };
enum GraphicsResult {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grInvalidMode = -10,
    grError = -11,
    grInvalidFont = -13,
    grInvalidVersion = -18,
};
enum LineStyle { SOLID_LINE = 0, DOTTED_LINE = 1 };
enum LineWidth { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum FillPattern { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum Font { DEFAULT_FONT = 0, SMALL_FONT = 2, SCRIPT_FONT = 5, TRIPLEX_SCR_FONT = 7 };
enum Direction { HORIZ_DIR = 0, VERT_DIR = 1 };

// Sets graphics mode. driver 0 detects: 640x480x16, or the last user driver
// installed when its detect routine answers a mode. The path names the
// driver folder (only its form is kept). graphresult() tells the outcome;
// on success *driver and *mode hold what was chosen.
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
// Registers a user driver; the next initgraph with DETECT calls `detect` and,
// for "SVGA256" answering 2, gives 640x480 with 256 colours. Returns its number.
int installuserdriver(const char* name, int (*detect)());
void closegraph();
void cleardevice();

int getmaxx();
int getmaxy();
void setviewport(int left, int top, int right, int bottom, int clip);
void setcolor(int colour);
int getcolor();
// EMPTY_FILL (the background, 0) or SOLID_FILL; other patterns are refused.
void setfillstyle(int pattern, int colour);
// SOLID_LINE or DOTTED_LINE (two on, two off); thickness 3 is three pixels
// wide, 0, 1 and 2 one pixel. The pattern argument is not used.
void setlinestyle(int style, unsigned pattern, int thickness);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void arc(int x, int y, int start_deg, int end_deg, int radius);
void floodfill(int x, int y, int border);
// Fonts 0 (8x8 bitmap), 2, 5 and 7 (stroked); VERT_DIR reads upwards; sizes
// 1 to 10 (others are brought into that range).
void settextstyle(int font, int direction, int size);
// Code page 437 text, its box's top-left corner at (x, y); only the strokes
// are drawn, and codes below 32 draw nothing.
void outtextxy(int x, int y, const char* text);
// The box of a text: its length along the writing and its height across it.
int textwidth(const char* text);
int textheight(const char* text);

} // namespace pc
