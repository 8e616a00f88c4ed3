// The VGA adapter of the emulated PC: 256 KB of video memory in four planes,
// the sequencer and graphics controller registers that decide how the CPU's
// window at A0000h-BFFFFh reaches those planes, the DAC palette, the input
// status register with its 70 Hz vertical retrace, the BIOS video service
// (interrupt 10h) and the 80x25 text screen that console output writes to.
//
// Two modes are drawn: 13h (320x200, 256 colours, the linear 64000-byte
// window at A0000h) and 03h (80x25 text at B800h, 8x16 glyphs from plane 2,
// shown as a 640x400 picture in the 16 text colours).
//
// Start reading at install_vga() and Vga::set_mode().
#pragma once

#include "pc/conio.h"
#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/picture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace pc {

class Vga : public Device {
public:
    static constexpr uint8_t text_mode = 0x03;
    static constexpr uint8_t graphics_mode = 0x13; // 320x200, 256 colours
    static constexpr int columns = 80, rows = 25;
    static constexpr int glyph_width = 8, glyph_height = 16; // a text cell in dots
    static constexpr uint8_t plain_attr = 0x07;              // light grey on black
    static constexpr int window_width = 320, window_height = 200;
    static constexpr uint32_t window_bytes = window_width * window_height;

    // Ports of the register blocks.
    static constexpr uint16_t seq_index = 0x3C4, seq_data = 0x3C5;
    static constexpr uint16_t dac_read_index = 0x3C7, dac_write_index = 0x3C8, dac_data = 0x3C9;
    static constexpr uint16_t gc_index = 0x3CE, gc_data = 0x3CF;
    static constexpr uint16_t input_status = 0x3DA;
    static constexpr uint8_t retrace_bit = 0x08;

    // Attaches the adapter to the machine's memory, ports and interrupt 10h.
    // The adapter starts with no mode set; the font is already in plane 2.
    explicit Vga(Machine& machine);
    ~Vga() override;
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;

    // BIOS mode switch (int 10h AH=00h): 03h or 13h; other modes are ignored.
    // Clears video memory unless `clear` is false (AL bit 7), loads the
    // standard palette, reloads the font for text, shows the picture.
    void set_mode(uint8_t mode, bool clear = true);
    // The mode in force; 0 before the first switch.
    uint8_t mode() const;

    // The 320x200 byte window as a flat-memory program reaches it at linear
    // A0000h: pixel (x, y) at y*320 + x. Meaningful in mode 13h.
    std::span<const uint8_t> window() const;
    // A block move into the window from `offset` on (a program's rep movsd
    // to A0000h); what would pass its end is not written.
    void write_window(uint32_t offset, std::span<const uint8_t> bytes);
    // The whole window in one value (rep stosd).
    void fill_window(uint8_t value);

    // Text cells of page 0 (B800h:(row*80 + column)*2), zero-based.
    uint8_t text_char(int column, int row) const;
    uint8_t text_attr(int column, int row) const;
    // Row `line` (0-15) of the glyph of `code` in plane 2 (32-byte slots).
    uint8_t glyph_row(uint8_t code, int line) const;

    // One byte of a plane as the hardware holds it (plane 0-3, offset 0-FFFFh).
    uint8_t plane_byte(int plane, uint16_t offset) const;

    // A DAC entry: red, green, blue as 6-bit values (0-63).
    std::array<uint8_t, 3> dac(uint8_t index) const;
    // The DAC as the picture shows it: 8-bit values, (v << 2) | (v >> 4).
    static uint8_t dac_to_8bit(uint8_t v) { return uint8_t(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); }

    // Vertical retrace of the 70 Hz display at program time t_us: active for
    // the first retrace_us of every frame.
    static constexpr uint64_t retrace_us = 64;
    static bool in_retrace(uint64_t t_us);
    // Start of the first retrace after t_us, and end of the one at t_us.
    static uint64_t next_retrace_start(uint64_t t_us);
    static uint64_t retrace_end(uint64_t t_us);

    // Cursor of the text screen, zero-based; hidden by int 10h AH=01h CH bit 5.
    int cursor_column() const;
    int cursor_row() const;

    // The text screen console output goes to while mode 03h is on.
    TextScreen& text_screen();

private:
    // Fills the picture from video memory as the display would show it now;
    // `live` adds what only a live window shows (blinking cursor and text).
    void render(Picture& picture, bool live) const;

    void attach_ports();
    void bios_video(Registers& regs);
    uint8_t read_status();
    void load_font();
    void load_registers(uint8_t mode);
    void set_text_byte(uint32_t offset, uint8_t value);
    uint8_t text_byte(uint32_t offset) const;
    void scroll_up();

    Machine& machine_;
    PortClaim ports_;
    VectorHook int10_;
    // Video memory, the registers, the DAC and the cursor (state.h).
    struct State;
    std::unique_ptr<State> s_;
    // The text screen is drawn again only when it changed since (state.h).
    bool text_unchanged(bool live, bool blink_off) const;
};

// The VGA of the process's machine (or of `machine`), attached on first use.
Vga& install_vga();
Vga& install_vga(Machine& machine);

// For programs of the text-screen kind, which set no mode themselves: puts
// the machine in text mode 03h (font loaded, window shown) unless it is there.
void start_text_screen();

} // namespace pc
