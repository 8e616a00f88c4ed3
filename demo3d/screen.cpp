// The demo's display: BIOS mode switches, DAC palette ramps, the retrace wait,
// and the off-screen buffer with its clear and copy.
#include "kobran4.h"

#include "pc/machine.h"
#include "pc/vga.h"

#include <cstring>

namespace kobran4 {

using namespace pc;

std::array<uint8_t, screen_bytes> virtual_screen;
pc::Vga* vga = nullptr;

namespace {

constexpr uint16_t dac_write_index = 0x3C8, dac_data = 0x3C9, input_status = 0x3DA;
constexpr uint8_t vertical_retrace = 0x08;

void bios_set_mode(uint16_t ax) {
    Registers regs;
    regs.ax = ax;
    int86(0x10, regs);
}

} // namespace

void set_mode_13h() { bios_set_mode(0x0013); }
void set_text_mode() { bios_set_mode(0x0003); }

void set_palette_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    outportb(dac_write_index, index);
    outportb(dac_data, red);
    outportb(dac_data, green);
    outportb(dac_data, blue);
}

void palette_grey() {
    for (uint8_t i = 0; i < 64; ++i) set_palette_entry(i, i, i, i);
}

void palette_purple() {
    for (uint8_t i = 0; i < 64; ++i) set_palette_entry(i, i, 0, i);
}

// Dark blue to near white; the multipliers are 5/7 and 5/8 in double precision.
void palette_texture() {
    for (uint8_t i = 0; i < 64; ++i)
        set_palette_entry(i, i, uint8_t(int(i * 0.7142857142857143) + 10), uint8_t(int(i * 0.625) + 20));
    set_palette_entry(0, 0, 0, 0); // the cleared background stays black
}

// Leaves a retrace in progress, then waits for the next one to begin: called
// during a retrace it waits a whole frame.
void wait_retrace() {
    while (inportb(input_status) & vertical_retrace) {
    }
    while (!(inportb(input_status) & vertical_retrace)) {
    }
}

// Clear and copy move the 16000 32-bit words of a screen in bulk.
void flip_screen(const uint8_t* source, Vga& target) { target.write_window(0, {source, screen_bytes}); }

void clear_buffer(uint8_t colour, uint8_t* buffer) { std::memset(buffer, colour, screen_bytes); }

void clear_buffer(uint8_t colour, Vga& target) { target.fill_window(colour); }

void put_pixel(int32_t x, int32_t y, uint8_t colour, uint8_t* buffer) {
    buffer[y * screen_width + x] = colour;
}

} // namespace kobran4
