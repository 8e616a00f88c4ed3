// What the console offers the rest of the platform (the run-time library's
// side is pc/conio.h): where text goes now, the key sequences a terminal
// sends (pc/keyboard.h), and a terminal's screen of text cells.
//
// The DOS command interpreter uses these to run a child program in a console
// box over the picture: it turns the keys it hands on into terminal
// sequences, and recognises the request a child of ours sends before it
// waits for a key.
#pragma once

#include "pc/keyboard.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Where console text goes now: the host's terminal (no screen), the picture
// of a graphics mode (drawn as a PC's BIOS would), or a registered text screen.
enum class ConsoleRoute { terminal, picture, text_screen };
ConsoleRoute console_route();

// A program of ours running in a console box (the environment variable below
// is "1" and its standard input is a terminal) sends this private sequence
// before each blocking key read, so that the box can hand it the next key of
// the parent's key script. When nobody can type any more, the box answers
// with the second sequence: the program's input has ended.
inline constexpr const char* console_box_env = "VPC_CONSOLE_BOX";
inline constexpr std::string_view console_box_key_request = "\x1b_vpc:key\x1b\\";
inline constexpr std::string_view console_box_end_of_input = "\x1b_vpc:eof\x1b\\";

// A terminal's screen of text cells, filled by what a program writes to its
// terminal: plain text (UTF-8, kept in code page 437), CR, LF, BS, TAB, and
// the escape sequences console programs use: cursor moves and erasing the
// screen or a line. Any other sequence is read and ignored, and the private
// key request of a program of ours (above) is counted. The console box
// shows a child's screen through it.
class TerminalScreen {
public:
    TerminalScreen(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The code page 437 character of a cell.
    uint8_t at(int column, int row) const { return cells_[index(column, row)]; }

    // Key requests read since the last call.
    int take_key_requests();

    // What the program wrote, in any pieces: a sequence may be cut anywhere.
    void feed(std::string_view bytes);

private:
    enum class State { text, escape, csi, string, string_escape, charset };

    size_t index(int column, int row) const { return static_cast<size_t>(row * columns_ + column); }
    void feed(uint8_t b);
    void text(uint8_t b);
    void utf8(uint8_t b);
    void escape(uint8_t b);
    void end_string();
    int param(size_t n, int otherwise) const;
    void csi(char final);
    void erase(size_t from, size_t to);
    void put(uint8_t c);
    void line_feed();

    int columns_, rows_;
    std::vector<uint8_t> cells_;
    int column_ = 0, row_ = 0, saved_column_ = 0, saved_row_ = 0;
    bool wrap_ = false; // the last column was written: the next character wraps
    State state_ = State::text;
    std::string params_, utf8_;
    int key_requests_ = 0;
};

} // namespace pc
