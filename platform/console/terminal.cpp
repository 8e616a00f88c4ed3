// The host terminal: see terminal.h. Start reading at read_key().
#include "terminal.h"

#include "pc/console.h"
#include "pc/cp437.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace pc {
namespace {

// How long the rest of an escape or UTF-8 sequence may take to arrive after
// its first byte; a lone Esc is told apart from an arrow key by this.
constexpr int sequence_timeout_ms = 30;

// A signal that ends the process must not leave the user's terminal raw. A
// handler can only reach process-wide state, hence these two.
int raw_fd = -1;
termios raw_saved{};

void restore_and_reraise(int sig) {
    if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &raw_saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

HostTerminal::HostTerminal(int in_fd, int out_fd)
    : in_(in_fd), out_(out_fd), in_tty_(isatty(in_fd) == 1), out_tty_(isatty(out_fd) == 1) {
    const char* box = std::getenv(console_box_env);
    in_box_ = in_tty_ && box && std::strcmp(box, "1") == 0;
}

HostTerminal::~HostTerminal() { restore(); }

// Text goes out through stdio's standard output, so it keeps its order with
// whatever the program writes there itself and is buffered as stdio buffers
// it: by line on a terminal, in blocks to a file or a pipe. flush() sends
// it on before anything that waits for the user or hands the output on.
void HostTerminal::send(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void HostTerminal::flush() { std::fflush(stdout); }

void HostTerminal::write(std::string_view cp437) {
    // Code page 437 is ASCII below 128: such runs go out as they are, and only
    // the letters above are converted (most console text has none).
    while (!cp437.empty()) {
        size_t ascii = 0;
        while (ascii < cp437.size() && static_cast<unsigned char>(cp437[ascii]) < 128) ++ascii;
        if (ascii > 0) {
            send(cp437.substr(0, ascii));
            cp437.remove_prefix(ascii);
        }
        size_t high = 0;
        while (high < cp437.size() && static_cast<unsigned char>(cp437[high]) >= 128) ++high;
        if (high > 0) {
            send(cp437_to_utf8(cp437.substr(0, high)));
            cp437.remove_prefix(high);
        }
    }
}

void HostTerminal::control(std::string_view ansi) {
    if (out_tty_) send(ansi);
}

void HostTerminal::enter_raw() {
    if (raw_ || !in_tty_ || tcgetattr(in_, &saved_) != 0) return;
    termios t = saved_;
    // Single keys without echo; Enter arrives as CR (13) as on a PC. Signals
    // stay on so that Ctrl+C still stops a program.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(in_, TCSANOW, &t) != 0) return;
    raw_ = true;
    raw_fd = in_;
    raw_saved = saved_;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, restore_and_reraise);
}

void HostTerminal::restore() {
    if (!raw_) return;
    tcsetattr(in_, TCSANOW, &saved_);
    raw_ = false;
    raw_fd = -1;
}

int HostTerminal::next_byte(int timeout_ms) {
    if (!ahead_.empty()) {
        uint8_t b = ahead_.front();
        ahead_.pop_front();
        return b;
    }
    if (timeout_ms >= 0) {
        pollfd p{in_, POLLIN, 0};
        int r;
        while ((r = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
        }
        if (r == 0) return timed_out;
    }
    unsigned char b;
    for (;;) {
        ssize_t n = ::read(in_, &b, 1);
        if (n == 1) return b;
        if (n < 0 && errno == EINTR) continue;
        return end_of_input; // end of file, or a terminal that hung up
    }
}

// After an ESC: a known key sequence becomes 0 + scan code; a lone ESC is
// the Esc key; an unknown sequence is dropped (-1 asks for the next key).
int HostTerminal::decode_escape() {
    int c = next_byte(sequence_timeout_ms);
    if (c == timed_out || c == end_of_input) return 27;
    if (c == '_' && in_box_) return decode_box_message();
    if (c != '[' && c != 'O') {
        ahead_.push_front(static_cast<uint8_t>(c)); // Alt+letter: Esc, then the letter
        return 27;
    }
    std::string seq(1, static_cast<char>(c));
    for (;;) {
        int b = next_byte(sequence_timeout_ms);
        if (b < 0) break;
        seq += static_cast<char>(b);
        // "O" takes one letter; "[" takes parameters then a final byte; the
        // Linux console's F1-F5 are "[[" and a letter.
        bool final = seq[0] == 'O' || (b >= 0x40 && b <= 0x7E && !(seq == "[["));
        if (final) break;
    }
    if (auto scan = scan_code_of_sequence(seq)) {
        pending_.push_back(*scan);
        return 0;
    }
    return -1;
}

// A private message of the console box (ESC _ ... ESC \\): the end of our
// input is the only one. Returns -1: no key.
int HostTerminal::decode_box_message() {
    std::string message = "\x1b_";
    while (!message.ends_with("\x1b\\")) {
        int b = next_byte(sequence_timeout_ms);
        if (b < 0) return -1;
        message += static_cast<char>(b);
    }
    if (message == console_box_end_of_input) eof_ = true;
    return -1;
}

// A UTF-8 character becomes its code page 437 byte. A byte that does not
// start a well-formed character is taken as a code page 437 byte itself.
int HostTerminal::decode_utf8(uint8_t lead) {
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    std::string bytes(1, static_cast<char>(lead));
    for (size_t k = 0; k < extra; ++k) {
        int b = next_byte(in_tty_ ? sequence_timeout_ms : -1);
        if (b < 0) break;
        if ((b & 0xC0) != 0x80) {
            ahead_.push_front(static_cast<uint8_t>(b));
            break;
        }
        bytes += static_cast<char>(b);
    }
    if (bytes.size() != extra + 1) {
        for (size_t k = bytes.size(); k-- > 1;) ahead_.push_front(static_cast<uint8_t>(bytes[k]));
        return lead;
    }
    size_t i = 0;
    char32_t c = pc::decode_utf8(bytes, i);
    if (auto code = typed_cp437(c)) return *code;
    return -1; // no code page 437 form: not a key
}

uint8_t HostTerminal::read_key() {
    for (;;) {
        if (!pending_.empty()) {
            uint8_t b = pending_.front();
            pending_.pop_front();
            return b;
        }
        if (eof_) return 13;
        enter_raw();
        if (in_box_ && ahead_.empty()) send(console_box_key_request);
        flush(); // the user (or the box) reads what we wrote before answering
        int b = next_byte(-1);
        if (b == end_of_input) {
            eof_ = true;
            return 13;
        }
        int key = b;
        if (!in_tty_) {
            if (b == '\n')
                key = 13; // a line end in a file is the Enter key
            else if (b >= 0xC0)
                key = decode_utf8(static_cast<uint8_t>(b));
        } else if (b == 27) {
            key = decode_escape();
        } else if (b == 127) {
            key = 8; // the terminal's Backspace
        } else if (b >= 0xC0) {
            key = decode_utf8(static_cast<uint8_t>(b));
        }
        if (key >= 0) return static_cast<uint8_t>(key);
    }
}

bool HostTerminal::key_waiting() {
    flush(); // a program polling for a key shows what it wrote first
    if (!pending_.empty() || !ahead_.empty() || eof_) return true;
    enter_raw(); // a terminal in line mode would hold the key back until Enter
    pollfd p{in_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0; // end of input counts: the read answers Enter
}

} // namespace pc
