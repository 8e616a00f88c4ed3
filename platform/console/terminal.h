// The host's own terminal, for a program without a screen: text out as UTF-8,
// keys in from standard input. On a terminal keys are read raw, one at a time,
// with escape sequences decoded into 0 + scan code; otherwise every byte is a
// key but a line end, which is Enter. Either way a UTF-8 character is typed
// as its code page 437 byte. At end of input every key wait answers Enter (13).
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <termios.h>

namespace pc {

class HostTerminal {
public:
    HostTerminal(int in_fd, int out_fd);
    ~HostTerminal();
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;

    // Code page 437 text, shown as UTF-8.
    void write(std::string_view cp437);
    // A control sequence (clear screen, cursor moves): sent only to a terminal.
    void control(std::string_view ansi);
    // Sends on the text written so far. Output is buffered (a line at a time
    // on a terminal) and goes out by itself before every key wait and when
    // the program ends or starts a child.
    void flush();

    // Blocking read of one key byte (an extended key is 0, then its scan code).
    uint8_t read_key();
    // Whether a key (or the end of input) is waiting.
    bool key_waiting();

    // Puts the terminal back as it was before the first key read.
    void restore();

private:
    enum : int { end_of_input = -1, timed_out = -2 };
    int next_byte(int timeout_ms);
    int decode_escape();
    int decode_box_message();
    int decode_utf8(uint8_t lead);
    void enter_raw();
    void send(std::string_view bytes);

    int in_, out_;
    bool in_tty_, out_tty_, in_box_;
    bool raw_ = false, eof_ = false;
    termios saved_{};
    std::deque<uint8_t> ahead_;   // bytes read but not yet decoded
    std::deque<uint8_t> pending_; // decoded key bytes not yet returned
};

} // namespace pc
