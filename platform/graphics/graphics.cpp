// The graphics library: its state (mode, viewport, colours, styles, the last
// error) lives in one Graphics device of the machine; the BGI-style free
// functions of pc/graphics.h forward to it. Drawing is in raster.cpp and
// text.cpp. Start reading at initgraph().
#include "pc/graphics.h"

#include "pc/machine.h"
#include "raster.h"
#include "text.h"

#include <algorithm>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace pc {
namespace {

constexpr int vga_driver = 9, vga_hi_mode = 2;
// User drivers are numbered in the order they were installed: index 0 is driver 11, and with ten
// slots the last is 20.
constexpr int first_user_driver = 11, max_user_drivers = 10;

struct GraphicsMode {
    const char* name;
    int colours;
};
constexpr GraphicsMode mode_16{"640x480x16", 16};
constexpr GraphicsMode mode_256{"640x480x256", 256};
// Both modes share this size, so getmaxx() and getmaxy() answer 639 and 479 even before initgraph
// has run.
constexpr int screen_width = 640, screen_height = 480;

struct ErrorText {
    int code;
    const char* text;
};
constexpr ErrorText error_texts[] = {
    {grOk, "No error"},
    {grNoInitGraph, "Graphics not started: initgraph has not been called"},
    {grNotDetected, "No graphics screen: a display window could not be opened"},
    {grFileNotFound, "Graphics driver not found"},
    {grInvalidDriver, "Unknown graphics driver"},
    {grNoLoadMem, "Not enough memory for the graphics driver"},
    {grInvalidMode, "Graphics mode not offered by this driver"},
    {grError, "Graphics error: a value is out of range"},
    {grInvalidFont, "Unknown font number"},
    {grInvalidVersion, "Graphics driver version not supported"},
};

// Indexed by the line style, so the order must follow the style numbers. 0xCCCC is 1100 repeated:
// two pixels on, two off.
constexpr uint16_t line_patterns[] = {0xFFFF, 0xCCCC}; // solid, dotted

// Errors are not returned by the drawing and style calls: they are kept in result_ until
// graphresult() fetches them, and a refused call leaves the state as it was. Coordinates come in
// relative to the viewport's top-left corner and are made absolute here, before raster or text
// sees them.
class Graphics : public Device {
public:
    explicit Graphics(Machine& machine) : machine_(machine) {}
    ~Graphics() override;

    // Works on local copies and writes *driver and *mode only once the mode is set, so after a
    // failure the caller still holds the numbers passed in. A request refused before set_mode also
    // leaves a running mode untouched.
    void init(int* driver, int* mode) {
        const GraphicsMode* chosen = &mode_16;
        int number = vga_driver, mode_number = vga_hi_mode;
        if (*driver == DETECT) {
            // A user driver's detect routine answers the mode it offers, or
            // a negative number when its hardware is not there.
            for (size_t i = 0; i < drivers_.size(); ++i) {
                // A driver without a detect routine counts as missing hardware. The first one to
                // answer 0 or more decides: if its answer is refused, as 3 is for "SVGA256",
                // detection fails instead of falling back to the 16-colour mode.
                int m = drivers_[i].detect ? drivers_[i].detect() : -1;
                if (m < 0) continue;
                if (int r = user_mode(i, m, chosen); r != grOk) return fail(r);
                number = first_user_driver + int(i), mode_number = m;
                break;
            }
        } else if (*driver == vga_driver) {
            if (*mode != vga_hi_mode) return fail(grInvalidMode);
        } else if (*driver >= first_user_driver && *driver < first_user_driver + int(drivers_.size())) {
            if (int r = user_mode(size_t(*driver - first_user_driver), *mode, chosen); r != grOk)
                return fail(r);
            number = *driver, mode_number = *mode;
        } else {
            return fail(grInvalidDriver);
        }

        Display& display = machine_.display();
        if (!display.set_mode(chosen->name, screen_width, screen_height, chosen->colours)) {
            // From here on drawing calls report grNoInitGraph, even if an earlier initgraph had
            // succeeded.
            active_ = false;
            return fail(grNotDetected);
        }
        display.picture().palette() = chosen->colours == 256 ? standard_256_colours() : standard_16_colours();
        machine_.set_has_screen();
        machine_.trace().line(std::string("mode ") + chosen->name);
        active_ = true;
        colours_ = chosen->colours;
        // A second initgraph also resets viewport, colours, line, fill and text styles; installed
        // drivers stay.
        defaults();
        *driver = number, *mode = mode_number;
        result_ = grOk;
    }

    // Reading clears: a second call in a row gives grOk. Successful drawing does not clear an
    // error, so it waits here until it is read, replaced by a later one or reset by a successful
    // initgraph.
    int take_result() { return std::exchange(result_, grOk); }

    // Installing a known name again, in any letter case, swaps its detect routine and keeps its
    // number. Names are not checked here: one that cannot be served is accepted now and refused
    // with grFileNotFound when initgraph picks it. With all slots taken, grError is both recorded
    // and returned.
    int install(const char* name, int (*detect)()) {
        std::string n = name ? name : "";
        for (size_t i = 0; i < drivers_.size(); ++i)
            if (strcasecmp(drivers_[i].name.c_str(), n.c_str()) == 0) {
                drivers_[i].detect = detect;
                return first_user_driver + int(i);
            }
        if (drivers_.size() >= size_t(max_user_drivers)) {
            fail(grError);
            return grError;
        }
        drivers_.push_back({n, detect});
        // The size already counts the new entry, hence the -1: the first driver gets 11 + 1 - 1 =
        // 11.
        return first_user_driver + int(drivers_.size()) - 1;
    }

    void close() {
        if (!active_) return;
        machine_.display().clear_mode();
        active_ = false;
    }

    // Wipes the whole screen, not just the viewport, and leaves the viewport where it is.
    void clear() {
        if (!ready()) return;
        auto& pixels = picture().pixels();
        std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    }

    int max_x() const { return screen_width - 1; }
    int max_y() const { return screen_height - 1; }

    // The corners are absolute screen pixels, not relative to the present viewport, and both are
    // inclusive: left equal to right gives a viewport one pixel wide.
    void viewport(int left, int top, int right, int bottom, int clip) {
        if (left < 0 || top < 0 || right > max_x() || bottom > max_y() || left > right || top > bottom)
            return fail(grError);
        view_ = {left, top, right, bottom};
        clip_ = clip != 0;
    }

    // Kept as given and wrapped only when drawing, so after setcolor(16) getcolor() answers 16
    // although 16 colours draw it black.
    void set_colour(int c) { colour_ = c; }
    int colour() const { return colour_; }

    void fill_style(int pattern, int c) {
        if (pattern != EMPTY_FILL && pattern != SOLID_FILL) return fail(grError);
        fill_pattern_ = pattern, fill_colour_ = c;
    }

    void line_style(int style, int thickness) {
        if (style < 0 || style >= int(std::size(line_patterns)) || thickness < 0 || thickness > 3)
            return fail(grError);
        pen_pattern_ = line_patterns[style];
        // Widths 0 and 2 draw as normal lines: only 3 is thick.
        pen_width_ = thickness == THICK_WIDTH ? 3 : 1;
    }

    void put_pixel(int x, int y, int c) {
        if (ready()) raster::plot(picture(), clip(), view_.left + x, view_.top + y, ink(c));
    }

    // Reads outside the viewport are allowed as long as they fall on the screen. Elsewhere the
    // answer is 0, which cannot be told from a black pixel.
    unsigned get_pixel(int x, int y) {
        if (!ready() || !picture().contains(view_.left + x, view_.top + y)) return 0;
        return picture().at(view_.left + x, view_.top + y);
    }

    void draw_line(int x1, int y1, int x2, int y2) {
        if (ready())
            raster::line(picture(), clip(), view_.left + x1, view_.top + y1, view_.left + x2, view_.top + y2,
                         pen());
    }

    // Each side is a line of its own, so a dotted pattern starts afresh at the left or top end of
    // every side.
    void draw_rectangle(int left, int top, int right, int bottom) {
        draw_line(left, top, right, top);
        draw_line(left, bottom, right, bottom);
        draw_line(left, top, left, bottom);
        draw_line(right, top, right, bottom);
    }

    void draw_bar(int left, int top, int right, int bottom) {
        if (ready())
            raster::fill_rect(picture(), clip(), view_.left + left, view_.top + top, view_.left + right,
                              view_.top + bottom, fill_ink());
    }

    void draw_arc(int x, int y, int start, int end, int radius) {
        if (ready()) raster::arc(picture(), clip(), view_.left + x, view_.top + y, radius, start, end, pen());
    }

    void flood(int x, int y, int border) {
        // The fill never leaves the viewport, clipping or not.
        if (ready()) flood_.run(picture(), view_, view_.left + x, view_.top + y, ink(border), fill_ink());
    }

    // An unknown font or direction is refused, but a size out of range is pulled in: 0 becomes 1
    // and 15 becomes 10.
    void text_style(int font, int direction, int size) {
        if (!text::known_font(font)) return fail(grInvalidFont);
        if (direction != HORIZ_DIR && direction != VERT_DIR) return fail(grError);
        style_ = {font, direction, std::clamp(size, 1, 10)};
    }

    void out_text(int x, int y, const char* s) {
        if (ready() && s)
            text::draw(picture(), clip(), view_.left + x, view_.top + y, style_, s, ink(colour_));
    }

    // Measuring needs only the text style, so it works without a graphics mode and records no
    // error.
    int text_width(const char* s) const { return s ? text::width(style_, s) : 0; }
    int text_height() const { return text::height(style_); }

private:
    struct UserDriver {
        std::string name;
        int (*detect)();
    };

    void fail(int code) { result_ = code; }

    // What user driver i gives in mode m: only "SVGA256" is at hand, and its
    // one mode is 2.
    int user_mode(size_t i, int m, const GraphicsMode*& chosen) const {
        if (strcasecmp(drivers_[i].name.c_str(), "SVGA256") != 0) return grFileNotFound;
        if (m != 2) return grInvalidMode;
        chosen = &mode_256;
        return grOk;
    }

    // More than a test: it records grNoInitGraph when no mode is set. Drawing calls must ask it
    // before touching picture().
    bool ready() {
        if (!active_) fail(grNoInitGraph);
        return active_;
    }

    void defaults() {
        view_ = {0, 0, max_x(), max_y()};
        clip_ = true;
        colour_ = 15;
        fill_pattern_ = SOLID_FILL, fill_colour_ = 15;
        pen_pattern_ = line_patterns[SOLID_LINE], pen_width_ = 1;
        style_ = {};
    }

    Picture& picture() { return machine_.display().picture(); }

    // With clipping off the bounds widen to the screen, not to nothing, so drawing still ends at
    // the picture's edges; the viewport keeps shifting the origin.
    raster::Rect clip() const { return clip_ ? view_ : raster::Rect{0, 0, max_x(), max_y()}; }

    // Colour numbers wrap at the palette's size: 16 is black in 16 colours.
    uint8_t ink(int c) const { return static_cast<uint8_t>(((c % colours_) + colours_) % colours_); }
    // The empty fill is not transparent: it paints colour 0 over what was there.
    uint8_t fill_ink() const { return fill_pattern_ == EMPTY_FILL ? 0 : ink(fill_colour_); }
    raster::Pen pen() const { return {ink(colour_), pen_pattern_, pen_width_}; }

    Machine& machine_;
    // Entries are never removed or reordered, since a driver's number is derived from its index.
    std::vector<UserDriver> drivers_;
    int result_ = grOk;
    bool active_ = false;
    // The divisor in ink(), so it must stay above zero. Negative colours wrap too: with 16, -1
    // gives -1 + 16 = 15.
    int colours_ = 16;
    raster::Rect view_{0, 0, screen_width - 1, screen_height - 1};
    bool clip_ = true;
    int colour_ = 15;
    int fill_pattern_ = SOLID_FILL, fill_colour_ = 15;
    uint16_t pen_pattern_ = 0xFFFF;
    int pen_width_ = 1;
    text::Style style_;
    raster::FloodFill flood_;
};

// Every call of the library starts here, so the machine's graphics are kept
// at hand.
DeviceAtHand<Graphics> current_graphics;

// Asks for the current machine on every call, so the free functions follow a change of machine.
Graphics& graphics() { return current_graphics.of(Machine::current()); }

// Defined down here because it needs current_graphics, which must not go on pointing at a
// destroyed device.
Graphics::~Graphics() { current_graphics.forget(this); }

} // namespace

// A null driver means detection. A null mode counts as 0, which driver 9 refuses because its only
// mode is 2. The driver path is ignored.
void initgraph(int* driver, int* mode, const char*) {
    int detect = DETECT, any = 0;
    graphics().init(driver ? driver : &detect, mode ? mode : &any);
}
int graphresult() { return graphics().take_result(); }
// Unlisted codes get a general text, so the result is never null; the strings are constants and
// must not be freed.
const char* grapherrormsg(int code) {
    for (const auto& e : error_texts)
        if (e.code == code) return e.text;
    return "Unknown graphics error";
}
int installuserdriver(const char* name, int (*detect)()) { return graphics().install(name, detect); }
void closegraph() { graphics().close(); }
void cleardevice() { graphics().clear(); }
int getmaxx() { return graphics().max_x(); }
int getmaxy() { return graphics().max_y(); }
void setviewport(int left, int top, int right, int bottom, int clip) {
    graphics().viewport(left, top, right, bottom, clip);
}
void setcolor(int colour) { graphics().set_colour(colour); }
int getcolor() { return graphics().colour(); }
void setfillstyle(int pattern, int colour) { graphics().fill_style(pattern, colour); }
// The user-defined bit pattern in the second argument is ignored.
void setlinestyle(int style, unsigned, int thickness) { graphics().line_style(style, thickness); }
void putpixel(int x, int y, int colour) { graphics().put_pixel(x, y, colour); }
unsigned getpixel(int x, int y) { return graphics().get_pixel(x, y); }
void line(int x1, int y1, int x2, int y2) { graphics().draw_line(x1, y1, x2, y2); }
void rectangle(int left, int top, int right, int bottom) {
    graphics().draw_rectangle(left, top, right, bottom);
}
void bar(int left, int top, int right, int bottom) { graphics().draw_bar(left, top, right, bottom); }
// A full arc, so it takes its colour and thickness from the same pen as lines do.
void circle(int x, int y, int radius) { graphics().draw_arc(x, y, 0, 360, radius); }
void arc(int x, int y, int start_deg, int end_deg, int radius) {
    graphics().draw_arc(x, y, start_deg, end_deg, radius);
}
void floodfill(int x, int y, int border) { graphics().flood(x, y, border); }
void settextstyle(int font, int direction, int size) { graphics().text_style(font, direction, size); }
void outtextxy(int x, int y, const char* text) { graphics().out_text(x, y, text); }
int textwidth(const char* text) { return graphics().text_width(text); }
// The height depends on the font, direction and size alone, so the text is not looked at and may
// be null.
int textheight(const char*) { return graphics().text_height(); }

} // namespace pc
