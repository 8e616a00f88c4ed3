// The console of the emulated PC: the run-time library's text and key calls
// (pc/conio.h), routed by where the program stands. Start reading at
// Console::route().
//
// - No screen: the host terminal (terminal.h).
// - A graphics mode: text drawn on the picture in 8x8 cells at the text
//   cursor, as a PC's BIOS does in graphics modes (white on black cells, line
//   ends, scrolling); keys from the machine's keyboard.
// - A registered text screen: text into it and copied to standard output;
//   keys from the machine's keyboard.
#include "pc/console.h"
#include "pc/conio.h"
#include "pc/fonts.h"
#include "pc/machine.h"

#include "terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace pc {
namespace {

constexpr int cell_px = 8;
constexpr uint8_t bios_ink = 15, bios_ground = 0;

class Console : public Device {
public:
    explicit Console(Machine& machine) : machine_(machine), terminal_(0, 1) {
        machine.at_end([this] { terminal_.restore(); });
    }
    ~Console() override;

    ConsoleRoute route() const {
        if (text_screen_) return ConsoleRoute::text_screen;
        if (machine_.display().has_mode()) return ConsoleRoute::picture;
        return ConsoleRoute::terminal;
    }

    void set_text_screen(TextScreen* screen) { text_screen_ = screen; }

    void write(std::string_view cp437) {
        switch (route()) {
        case ConsoleRoute::terminal:
            terminal_.write(cp437);
            break;
        case ConsoleRoute::text_screen:
            text_screen_->write(cp437);
            terminal_.write(cp437);
            break;
        case ConsoleRoute::picture:
            draw(cp437);
            break;
        }
    }

    void clear() {
        terminal_.flush(); // what was written before the clear is seen (or logged) first
        switch (route()) {
        case ConsoleRoute::text_screen:
            text_screen_->clear();
            [[fallthrough]];
        case ConsoleRoute::terminal:
            terminal_.control("\x1b[2J\x1b[H");
            break;
        case ConsoleRoute::picture: {
            Picture& picture = machine_.display().picture();
            std::fill(picture.pixels().begin(), picture.pixels().end(), bios_ground);
            column_ = row_ = 0;
            machine_.display().refresh();
            break;
        }
        }
    }

    // Zero-based cell.
    void move_cursor(int column, int row) {
        switch (route()) {
        case ConsoleRoute::text_screen:
            text_screen_->move_cursor(column, row);
            [[fallthrough]];
        case ConsoleRoute::terminal:
            terminal_.control("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
            break;
        case ConsoleRoute::picture:
            column_ = column;
            row_ = row;
            clamp_cursor();
            break;
        }
    }

    // A key byte; an extended key is 0, then its scan code on the next call.
    uint8_t read_key(bool echo) {
        terminal_.flush(); // the text mirrored beside a text screen is seen before the wait
        uint8_t key = machine_.has_screen() ? machine_.read_key() : terminal_.read_key();
        bool is_scan = after_prefix_;
        after_prefix_ = !is_scan && key == 0;
        // Graphics programs draw their own fields: getche echoes nothing there.
        if (echo && !is_scan && key != 0 && route() != ConsoleRoute::picture) {
            char c = static_cast<char>(key);
            write(std::string_view(&c, 1));
        }
        return key;
    }

    bool key_waiting() {
        terminal_.flush();
        if (machine_.has_screen()) return machine_.poll_key(true);
        if (terminal_.key_waiting()) return true;
        // An empty poll moves an instant clock on, as the machine's own key poll does.
        if (machine_.clock().speed() == Speed::instant) machine_.clock().advance_us(1000);
        return false;
    }

private:
    void clamp_cursor() {
        const Picture& picture = machine_.display().picture();
        column_ = std::clamp(column_, 0, std::max(0, picture.width() / cell_px - 1));
        row_ = std::clamp(row_, 0, std::max(0, picture.height() / cell_px - 1));
    }

    void draw(std::string_view cp437) {
        Picture& picture = machine_.display().picture();
        const int columns = picture.width() / cell_px;
        clamp_cursor();
        for (char ch : cp437) {
            auto b = static_cast<uint8_t>(ch);
            switch (b) {
            case '\n': // a C text stream writes a line end as CR LF
                column_ = 0;
                line_feed(picture);
                break;
            case '\r':
                column_ = 0;
                break;
            case '\b':
                column_ = std::max(0, column_ - 1);
                break;
            case '\a':
                break;
            case '\t':
                column_ = (column_ / 8 + 1) * 8;
                if (column_ >= columns) {
                    column_ = 0;
                    line_feed(picture);
                }
                break;
            default:
                draw_glyph_8x8(picture, column_ * cell_px, row_ * cell_px, b, bios_ink, bios_ground);
                if (++column_ >= columns) {
                    column_ = 0;
                    line_feed(picture);
                }
            }
        }
        machine_.display().refresh();
    }

    // Down one row; from the last row the picture scrolls up one row of cells.
    void line_feed(Picture& picture) {
        const int rows = picture.height() / cell_px;
        if (++row_ < rows) return;
        row_ = rows - 1;
        auto& px = picture.pixels();
        const auto row_bytes = static_cast<size_t>(picture.width()) * cell_px;
        const auto used = static_cast<size_t>(rows) * row_bytes;
        std::memmove(px.data(), px.data() + row_bytes, used - row_bytes);
        std::fill(px.begin() + static_cast<std::ptrdiff_t>(used - row_bytes),
                  px.begin() + static_cast<std::ptrdiff_t>(used), bios_ground);
    }

    Machine& machine_;
    HostTerminal terminal_;
    TextScreen* text_screen_ = nullptr;
    int column_ = 0, row_ = 0;  // text cursor on the picture
    bool after_prefix_ = false; // the last key byte was an extended key's 0
};

// Every printf starts here, so the machine's console is kept at hand.
DeviceAtHand<Console> current_console;

Console& console() { return current_console.of(Machine::current()); }

Console::~Console() { current_console.forget(this); }

} // namespace

ConsoleRoute console_route() { return console().route(); }

void set_text_screen(TextScreen* screen) { console().set_text_screen(screen); }

int getch() { return console().read_key(false); }
int getche() { return console().read_key(true); }
int kbhit() { return console().key_waiting() ? 1 : 0; }
void clrscr() { console().clear(); }
void gotoxy(int column, int row) { console().move_cursor(column - 1, row - 1); }

int vprintf(const char* format, va_list args) {
    // A text with no conversion in it is its own output (programs print
    // such messages by the thousand).
    if (!std::strchr(format, '%')) {
        const size_t n = std::strlen(format);
        if (n > 0) console().write(std::string_view(format, n));
        return static_cast<int>(n);
    }
    // Most texts fit a line's buffer: formatted once, with no allocation.
    char line[256];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(line, sizeof line, format, args);
    if (n < 0 || static_cast<size_t>(n) < sizeof line) {
        va_end(again);
        if (n > 0) console().write(std::string_view(line, static_cast<size_t>(n)));
        return n;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    console().write(text);
    return n;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = pc::vprintf(format, args);
    va_end(args);
    return n;
}

int puts(const char* text) {
    console().write(text);
    console().write("\n");
    return 1;
}

int putch(int c) {
    char ch = static_cast<char>(c);
    console().write(std::string_view(&ch, 1));
    return static_cast<uint8_t>(c);
}

} // namespace pc
