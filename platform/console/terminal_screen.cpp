// The text cells of a terminal and the parser that fills them: see
// TerminalScreen in pc/console.h. Start reading at feed().
#include "pc/console.h"

#include "pc/cp437.h"

#include <algorithm>
#include <utility>

namespace pc {

// Bytes run one at a time through a state machine whose state, collected parameters and partial
// UTF-8 character are members, so input cut between two calls resumes where it stopped. Printable
// characters land in a row-by-row cell array at the cursor, while controls and sequences move the
// cursor, erase or scroll. Both dimensions must be positive, and each handler leaves the cursor
// inside the grid, because cells are indexed without a range check.
TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows), ' ') {}

int TerminalScreen::take_key_requests() { return std::exchange(key_requests_, 0); }

void TerminalScreen::feed(std::string_view bytes) {
    for (char ch : bytes) feed(static_cast<uint8_t>(ch));
}

void TerminalScreen::feed(uint8_t b) {
    switch (state_) {
    case State::text:
        text(b);
        break;
    case State::escape:
        escape(b);
        break;
    case State::csi:
        // Digits and ';' lie below 0x40, so they are collected until a final byte arrives: "[3;2H"
        // gathers "3;2", then runs 'H'.
        if (b >= 0x40 && b <= 0x7E) {
            csi(static_cast<char>(b));
            state_ = State::text;
        } else {
            params_ += static_cast<char>(b);
        }
        break;
    case State::string:
        if (b == 0x1B)
            state_ = State::string_escape;
        else if (b == 0x07)
            end_string();
        else
            params_ += static_cast<char>(b);
        break;
    case State::string_escape:
        if (b == '\\')
            end_string();
        else {
            // The ESC held back by the previous state did not begin a terminator, so it rejoins
            // the string ahead of this byte.
            params_ += '\x1b';
            params_ += static_cast<char>(b);
            state_ = State::string;
        }
        break;
    case State::charset:
        // Swallows the byte that names the character set; otherwise ESC ( B would print a 'B'.
        state_ = State::text;
        break;
    }
}

void TerminalScreen::text(uint8_t b) {
    // While a character is unfinished even an ASCII byte goes to utf8(), which has to notice the
    // break.
    if (!utf8_.empty() || b >= 0x80) {
        utf8(b);
        return;
    }
    switch (b) {
    case 0x1B:
        state_ = State::escape;
        break;
    case '\r':
        column_ = 0;
        wrap_ = false;
        break;
    case '\n':
    case '\v':
    case '\f':
        line_feed();
        break;
    case '\b':
        column_ = std::max(0, column_ - 1);
        wrap_ = false;
        break;
    case '\t':
        // Stops are every 8 columns: from column 3 the next is (3 / 8 + 1) * 8 = 8, held to 3 on a
        // 4-column screen.
        column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
        break;
    default:
        if (b >= 0x20 && b < 0x7F) put(b);
    }
}

// Collects a UTF-8 character; one with no code page 437 form shows as '?'.
void TerminalScreen::utf8(uint8_t b) {
    if (utf8_.empty() && (b < 0xC0 || b > 0xF4)) {
        put('?');
        return;
    }
    if (!utf8_.empty() && (b & 0xC0) != 0x80) {
        // Must be emptied before text() is called, or text() would send the byte straight back
        // here. The byte is then handled afresh, so an ESC still starts a sequence.
        utf8_.clear();
        put('?');
        text(b);
        return;
    }
    utf8_ += static_cast<char>(b);
    auto lead = static_cast<uint8_t>(utf8_[0]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (utf8_.size() < length) return;
    size_t i = 0;
    auto code = unicode_to_cp437(decode_utf8(utf8_, i));
    utf8_.clear();
    put(code && *code >= 0x20 ? *code : '?');
}

void TerminalScreen::escape(uint8_t b) {
    state_ = State::text;
    // csi() leaves its parameters behind, so each new sequence has to start by dropping them.
    params_.clear();
    switch (b) {
    case '[':
        state_ = State::csi;
        break;
    case '_':
    case ']':
    case 'P':
    case '^':
        state_ = State::string;
        break;
    case '(':
    case ')':
    case '*':
    case '+':
        state_ = State::charset;
        break;
    case 'c':
        erase(0, cells_.size());
        column_ = row_ = 0;
        break;
    case 'D':
        line_feed();
        break;
    case 'E':
        column_ = 0;
        line_feed();
        break;
    case 'M':
        row_ = std::max(0, row_ - 1);
        break;
    case '7':
        saved_column_ = column_;
        saved_row_ = row_;
        break;
    case '8':
        column_ = saved_column_;
        row_ = saved_row_;
        break;
    default:
        break;
    }
}

void TerminalScreen::end_string() {
    // The collected text lacks its introducer and terminator, so they are put back before
    // comparing. Other strings are dropped without touching the cells.
    if ("\x1b_" + params_ + "\x1b\\" == console_box_key_request) ++key_requests_;
    params_.clear();
    state_ = State::text;
}

// The n-th numeric parameter of a CSI sequence, or `otherwise`.
int TerminalScreen::param(size_t n, int otherwise) const {
    size_t start = 0;
    // Skips n semicolons: for "3;2", n = 1 starts at the '2'. Too few fields, or an empty one,
    // give the default.
    for (size_t k = 0; k < n; ++k) {
        start = params_.find(';', start);
        if (start == std::string::npos) return otherwise;
        ++start;
    }
    int value = 0;
    bool any = false;
    for (size_t i = start; i < params_.size() && params_[i] >= '0' && params_[i] <= '9'; ++i) {
        // The cap keeps a long run of digits from overflowing int.
        value = std::min(value * 10 + (params_[i] - '0'), 9999);
        any = true;
    }
    return any ? value : otherwise;
}

void TerminalScreen::csi(char final) {
    if (!params_.empty() && (params_[0] == '?' || params_[0] == '>')) return; // modes
    wrap_ = false;
    // A count that is missing or 0 moves by one.
    const int n = std::max(1, param(0, 1));
    switch (final) {
    case 'H':
    case 'f':
        row_ = param(0, 1) - 1;
        column_ = param(1, 1) - 1;
        break;
    case 'A':
        row_ -= n;
        break;
    case 'B':
        row_ += n;
        break;
    case 'C':
        column_ += n;
        break;
    case 'D':
        column_ -= n;
        break;
    case 'G':
        column_ = n - 1;
        break;
    case 'd':
        row_ = n - 1;
        break;
    case 'J':
        switch (param(0, 0)) {
        case 0:
            erase(index(column_, row_), cells_.size());
            break;
        case 1:
            // The end passed to erase() is exclusive, so + 1 takes in the cursor's own cell.
            erase(0, index(column_, row_) + 1);
            break;
        default:
            erase(0, cells_.size());
        }
        break;
    case 'K':
        switch (param(0, 0)) {
        case 0:
            erase(index(column_, row_), index(0, row_ + 1));
            break;
        case 1:
            erase(index(0, row_), index(column_, row_) + 1);
            break;
        default:
            erase(index(0, row_), index(0, row_ + 1));
        }
        break;
    default:
        break; // colours and the rest: not shown
    }
    // The moves above may overshoot: on a 4x3 screen "[9;9H" sets column 8, row 8, and ends at
    // column 3, row 2.
    column_ = std::clamp(column_, 0, columns_ - 1);
    row_ = std::clamp(row_, 0, rows_ - 1);
}

void TerminalScreen::erase(size_t from, size_t to) {
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from),
              cells_.begin() + static_cast<std::ptrdiff_t>(std::min(to, cells_.size())), ' ');
}

// A character at the cursor. Like a terminal, the line wraps only when
// the next character comes, so a full line followed by CR LF leaves no
// empty line.
void TerminalScreen::put(uint8_t c) {
    if (wrap_) {
        column_ = 0;
        line_feed();
    }
    cells_[index(column_, row_)] = c;
    if (column_ + 1 < columns_)
        ++column_;
    else
        wrap_ = true;
}

// Keeps the column, so callers wanting a new line's start set it to 0 themselves. On the last row
// the cells shift up by one row's width, and the bottom row, still holding its old text, is then
// blanked.
void TerminalScreen::line_feed() {
    wrap_ = false;
    if (++row_ < rows_) return;
    row_ = rows_ - 1;
    std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
    erase(index(0, rows_ - 1), cells_.size());
}

} // namespace pc
