// The text screen console output writes to in mode 03h, as the BIOS teletype
// does: characters keep the attribute of their cell, CR and LF move the
// cursor, the last line scrolls the screen up.
#include "pc/vga.h"
#include "state.h"

namespace pc {

void Vga::State::Console::write(std::string_view cp437) {
    for (char c : cp437) put(uint8_t(c));
}

void Vga::State::Console::put(uint8_t c) {
    Vga& v = vga_;
    switch (c) {
    case '\n': // the run-time library writes a line end as CR LF
        v.s_->cursor_column_ = 0;
        line_feed();
        return;
    case '\r':
        v.s_->cursor_column_ = 0;
        return;
    case '\b':
        if (v.s_->cursor_column_ > 0) --v.s_->cursor_column_;
        return;
    case '\a':
        return;
    case '\t':
        do put(' ');
        while (v.s_->cursor_column_ % 8 != 0);
        return;
    default:
        break;
    }
    v.set_text_byte(uint32_t(v.s_->cursor_row_ * columns + v.s_->cursor_column_) * 2, c);
    if (++v.s_->cursor_column_ == columns) {
        v.s_->cursor_column_ = 0;
        line_feed();
    }
}

void Vga::State::Console::line_feed() {
    if (++vga_.s_->cursor_row_ == rows) {
        vga_.s_->cursor_row_ = rows - 1;
        vga_.scroll_up();
    }
}

void Vga::State::Console::clear() {
    for (uint32_t cell = 0; cell < uint32_t(columns * rows); ++cell) {
        vga_.set_text_byte(cell * 2, ' ');
        vga_.set_text_byte(cell * 2 + 1, plain_attr);
    }
    vga_.s_->cursor_column_ = vga_.s_->cursor_row_ = 0;
}

void Vga::State::Console::move_cursor(int column, int row) {
    if (column < 0 || column >= columns || row < 0 || row >= rows) return;
    vga_.s_->cursor_column_ = column;
    vga_.s_->cursor_row_ = row;
}

// Rows 1-24 move up one; the new bottom row is blank in light grey.
void Vga::scroll_up() {
    constexpr uint32_t row_bytes = columns * 2, screen_bytes = row_bytes * rows;
    for (uint32_t offset = row_bytes; offset < screen_bytes; ++offset)
        set_text_byte(offset - row_bytes, text_byte(offset));
    for (uint32_t offset = screen_bytes - row_bytes; offset < screen_bytes; offset += 2) {
        set_text_byte(offset, ' ');
        set_text_byte(offset + 1, plain_attr);
    }
}

} // namespace pc
