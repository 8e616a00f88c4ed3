// Video memory to picture: the 320x200 window byte for byte with the DAC as
// its palette, or the text cells drawn from the font plane as it stands.
#include "pc/vga.h"
#include "state.h"

#include <algorithm>

namespace pc {
namespace {

// Cursor and blinking text alternate every 16 frames of the 70 Hz display.
constexpr uint64_t blink_period_us = 16 * 1000000 / 70;

} // namespace

void Vga::render(Picture& picture, bool live) const {
    if (s_->mode_ == graphics_mode) {
        if (picture.width() != window_width || picture.height() != window_height) return;
        std::copy_n(s_->memory_.begin(), window_bytes, picture.pixels().begin());
        auto& palette = picture.palette();
        for (size_t i = 0; i < palette.size() && i < s_->dac_.size(); ++i)
            palette[i] = {dac_to_8bit(s_->dac_[i][0]), dac_to_8bit(s_->dac_[i][1]),
                          dac_to_8bit(s_->dac_[i][2])};
        return;
    }
    if (s_->mode_ != text_mode || picture.width() != columns * glyph_width ||
        picture.height() != rows * glyph_height)
        return;

    // Snapshots show the steady picture: no cursor, blinking text lit.
    bool blink_off = live && (machine_.clock().now_us() / blink_period_us) % 2 == 1;
    if (text_unchanged(live, blink_off)) return;
    picture.palette() = standard_16_colours();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            uint8_t code = text_char(column, row);
            uint8_t attr = text_attr(column, row);
            // Attribute bit 7 blinks the character; the background has 8 colours.
            uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
            if ((attr & 0x80) && blink_off) fg = bg;
            bool cursor_here = live && !blink_off && !s_->cursor_hidden_ && column == s_->cursor_column_ &&
                               row == s_->cursor_row_;
            for (int line = 0; line < glyph_height; ++line) {
                uint8_t bits = glyph_row(code, line);
                if (cursor_here && line >= s_->cursor_start_ && line <= s_->cursor_end_) bits = 0xFF;
                uint8_t* out = picture.row(row * glyph_height + line) + column * glyph_width;
                for (int dot = 0; dot < glyph_width; ++dot) out[dot] = (bits & (0x80 >> dot)) ? fg : bg;
            }
        }
}

bool Vga::text_unchanged(bool live, bool blink_off) const {
    State::TextLook look{s_->cursor_column_, s_->cursor_row_,    s_->cursor_start_,
                         s_->cursor_end_,    s_->cursor_hidden_, live,
                         blink_off};
    if (s_->drawn_look_ == look && s_->drawn_memory_ == s_->memory_) return true;
    s_->drawn_look_ = look;
    s_->drawn_memory_ = s_->memory_;
    return false;
}

} // namespace pc
