// kurmo: the text-mode graphic mouse pointer. kurmo_init takes the font and
// hooks the timer; every tick kurmo_int asks the mouse driver where it is and
// kurmo_show composes the four pointer glyphs on the copy of the font and
// sends them to the font plane. vga_char, bnk_prolog and bnk_epilog at the end
// are the only code that touches the VGA registers.
#include "kurmo.h"

#include "pc/machine.h"

using namespace pc;

int16_t kurmo_on, kurmo_x, kurmo_y, kurmo_xr, kurmo_yr, kurmo_px, kurmo_py;
uint8_t kurmo_scr[4];
uint16_t kurmo_cfl[16], kurmo_cml[16];
uint8_t kurmo_font[4080];
FarPtr kurmo_int8;

// The arrow. X: set by the fill; o: cleared by the mask; .: the dot of the
// character beneath.
//   row  0 ooo.....    row  4 oXXo....    row  8 oXXXXo..    row 12 ...oXoo.
//   row  1 oXo.....    row  5 oXXXo...    row  9 oXXXXXX.    row 13 ....oXo.
//   row  2 oXo.....    row  6 oXXXo...    row 10 oXXXXXX.    row 14 ....oXo.
//   row  3 oXXo....    row  7 oXXXXo..    row 11 oXooXoo.    row 15 ....ooo.
const uint8_t kurmo_cfill[16] = {0x00, 0x40, 0x40, 0x60, 0x60, 0x70, 0x70, 0x78,
                                 0x78, 0x7E, 0x7E, 0x48, 0x08, 0x04, 0x04, 0x00};
const uint8_t kurmo_cmask[16] = {0x1F, 0x1F, 0x1F, 0x0F, 0x0F, 0x07, 0x07, 0x03,
                                 0x03, 0x01, 0x01, 0x01, 0xE1, 0xF1, 0xF1, 0xF1};

namespace {

constexpr uint16_t text_segment = 0xB800, font_segment = 0xA000;
constexpr uint16_t input_status = 0x3DA; // bit 3: vertical retrace in progress
constexpr uint8_t retrace = 0x08;
constexpr int16_t first_pointer_code = 220; // 220 TL, 221 TR, 222 BL, 223 BR
constexpr int16_t glyph_codes = 255;        // the copy has no slot for code 255
// The cells of a block from its top-left one, in the order of kurmo_scr and
// of the pointer codes.
constexpr int16_t block[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// Mouse driver functions (interrupt 33h).
constexpr uint16_t mouse_reset = 0x0000, mouse_position = 0x0003, mouse_x_range = 0x0007,
                   mouse_y_range = 0x0008, mouse_ratio = 0x000F;

const uint16_t p2[4] = {1, 2, 4, 8}; // map mask of each plane
uint16_t R42, R44, RE4, RE5, RE6, RE7;

// The six registers bnk_prolog sets, in the order it sets them and
// bnk_epilog puts them back.
struct VgaRegister {
    uint16_t index_port; // data port is the next one
    uint8_t index;
    uint16_t* saved;
};
const VgaRegister bank_registers[6] = {
    {0x3C4, 2, &R42}, // sequencer map mask: planes written
    {0x3C4, 4, &R44}, // sequencer memory mode: no odd/even, all 256 KB
    {0x3CE, 5, &RE5}, // graphics mode: write mode 0, read mode 0
    {0x3CE, 6, &RE6}, // miscellaneous: memory at A000h, 64 KB, no odd/even
    {0x3CE, 4, &RE4}, // read map select: plane read
    {0x3CE, 7, &RE7}, // colour don't care
};

uint8_t vga_register(const VgaRegister& r) {
    outportb(r.index_port, r.index);
    return inportb(uint16_t(r.index_port + 1));
}

void set_vga_register(const VgaRegister& r, uint8_t value) {
    outportb(r.index_port, r.index);
    outportb(uint16_t(r.index_port + 1), value);
}

// Set while the pointer is being changed: by a drawing, by hide or reveal.
// vga_char enables interrupts before a drawing has stored where it drew, so a
// tick can come in the middle of it: that tick leaves the pointer alone, the
// next catches up.
bool kurmo_busy;

// Holds kurmo_busy for a scope, and gives back what it was (kurmo_reveal's
// drawing runs inside its own guard).
struct Busy {
    bool was = kurmo_busy;
    Busy() { kurmo_busy = true; }
    ~Busy() { kurmo_busy = was; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

Registers mouse_call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    Registers regs;
    regs.ax = function;
    regs.cx = cx;
    regs.dx = dx;
    int86(0x33, regs);
    return regs;
}

} // namespace

// ---- Start and stop ----

int16_t kurmo_init() {
    if (mouse_call(mouse_reset).ax == 0) return 0;
    vga_char(glyph_codes, 0, kurmo_font, 0);
    mouse_call(mouse_ratio, 1, 1);      // one mickey for every 8 units both ways
    mouse_call(mouse_x_range, 0, 5120); // 8 units a dot across
    mouse_call(mouse_y_range, 0, 6400); // 16 units a dot down
    kurmo_px = kurmo_py = 0;
    kurmo_save(0, 0);
    kurmo_on = 1;
    kurmo_show(1, 1);
    kurmo_int8 = getvect(8);
    setvect(8, kurmo_int);
    return 1;
}

void kurmo_close() {
    // Without a successful kurmo_init there is no routine to give back, and
    // an empty vector would leave the timer interrupt with nowhere to go.
    if (kurmo_int8 == FarPtr{}) return;
    setvect(8, kurmo_int8);
}

void kurmo_int(Registers& regs) {
    Registers saved = regs;
    farcall(kurmo_int8, regs); // time keeping first
    if (!kurmo_busy) {
        int16_t x, y;
        kurmo_mouse_getxy(&x, &y);
        kurmo_show(int16_t(x >> 3), int16_t(y >> 4));
    }
    regs = saved;
}

void kurmo_mouse_getxy(int16_t* x, int16_t* y) {
    Registers regs = mouse_call(mouse_position);
    *x = int16_t(regs.cx);
    *y = int16_t(regs.dx);
}

void kurmo_getxy(int16_t* x, int16_t* y) {
    *x = kurmo_x;
    *y = kurmo_y;
}

// ---- Drawing ----

int16_t kurmo_show(int16_t x, int16_t y) {
    if (!kurmo_on) return 0;
    Busy busy;
    kurmo_x = int16_t(x >> 3);
    kurmo_y = int16_t(y >> 4);
    if (x == kurmo_xr && y == kurmo_yr) return 0;
    int xo = (7 - x) & 7; // left shift putting pattern column 0 on dot x + 1
    int yo = y & 15;      // dot row of pattern row 0 inside the top cells

    // Restore first, so that an overlapping new block is read with the real codes.
    kurmo_restore(kurmo_px, kurmo_py);
    kurmo_save(kurmo_x, kurmo_y);
    for (int i = 0; i < 4; ++i) kurmo_cp(kurmo_scr[i], int16_t(first_pointer_code + i));

    for (int i = 0; i < 16; ++i) {
        kurmo_cfl[i] = uint16_t(kurmo_cfill[i] << xo);
        // Ones shifted in on the right and the FFh on the left keep the dots
        // beside the pattern.
        kurmo_cml[i] = uint16_t(((0xFF00 | kurmo_cmask[i]) << xo) | ((1 << xo) - 1));
    }
    for (int i = 0; i < 16; ++i) {
        int r = yo + i;
        int code = r < 16 ? first_pointer_code : first_pointer_code + 2;
        uint8_t* left = kurmo_font + code * 16 + (r & 15);
        uint8_t* right = left + 16;
        *right = uint8_t(*right & kurmo_cml[i]);
        *left = uint8_t(*left & (kurmo_cml[i] >> 8));
        *right = uint8_t(*right | kurmo_cfl[i]);
        *left = uint8_t(*left | (kurmo_cfl[i] >> 8));
    }
    vga_char(4, first_pointer_code, kurmo_font + first_pointer_code * 16, 1);

    for (int i = 0; i < 4; ++i)
        kurmo_vpoke(int16_t(kurmo_x + block[i][0]), int16_t(kurmo_y + block[i][1]),
                    uint8_t(first_pointer_code + i));
    kurmo_px = kurmo_x;
    kurmo_py = kurmo_y;
    kurmo_xr = x;
    kurmo_yr = y;
    return 1;
}

void kurmo_hide() {
    Busy busy;
    if (kurmo_on) kurmo_restore(kurmo_px, kurmo_py);
    kurmo_on = 0;
}

void kurmo_reveal() {
    Busy busy;
    if (!kurmo_on) {
        kurmo_px = kurmo_py = -1;
        kurmo_on = 1;
        // The cell is passed where a dot is expected: the pointer shows near
        // the top-left corner until the next tick puts it at the mouse. The
        // last dot position would not do: kurmo_show would take it for
        // "already there" and draw nothing.
        kurmo_show(int16_t(kurmo_x >> 3), int16_t(kurmo_y >> 4));
    }
    kurmo_on = 1;
}

// ---- Text cells and the font copy ----

void kurmo_save(int16_t x, int16_t y) {
    for (int i = 0; i < 4; ++i)
        kurmo_scr[i] = uint8_t(kurmo_vpeek(int16_t(x + block[i][0]), int16_t(y + block[i][1])));
}

void kurmo_restore(int16_t x, int16_t y) {
    if (x == -1 && y == -1) return;
    for (int i = 0; i < 4; ++i) kurmo_vpoke(int16_t(x + block[i][0]), int16_t(y + block[i][1]), kurmo_scr[i]);
}

void kurmo_cp(int16_t f, int16_t t) {
    for (int row = 0; row < 16; ++row)
        // Code 255 has no slot in the copy; it is the blank of code page 437.
        kurmo_font[t * 16 + row] = f < glyph_codes ? kurmo_font[f * 16 + row] : 0;
}

// Rows are not checked: the rows past the 25th are text memory too, just not shown.
void kurmo_vpoke(int16_t x, int16_t y, uint8_t v) {
    if (x > 79) return;
    pokeb(text_segment, uint16_t(x * 2 + y * 160), v);
}

int16_t kurmo_vpeek(int16_t x, int16_t y) {
    if (x > 79) return 0; // off the right edge: never shown, never written back
    return peekb(text_segment, uint16_t(x * 2 + y * 160));
}

// ---- The font plane ----

void vga_char(int16_t chars, int16_t first, uint8_t* buff, int16_t set) {
    disable();
    // Start with a retrace of our own: wait out one in progress, then wait
    // for the next to begin.
    while (inportb(input_status) & retrace) {
    }
    while (!(inportb(input_status) & retrace)) {
    }
    bnk_prolog(2);
    // Each code has a 32-byte slot; an 8x16 glyph uses its first 16 bytes.
    uint16_t end = uint16_t((first + chars) * 32);
    for (uint16_t at = uint16_t(first * 32); at < end; at = uint16_t(at + 16)) {
        for (int row = 0; row < 16; ++row, ++at, ++buff) {
            if (set)
                pokeb(font_segment, at, *buff);
            else
                *buff = peekb(font_segment, at);
        }
    }
    bnk_epilog();
    enable();
}

void bnk_prolog(int16_t bank) {
    const uint8_t values[6] = {uint8_t(p2[bank]), 0x07, 0x00, 0x04, uint8_t(bank), 0xFF};
    for (int i = 0; i < 6; ++i) {
        *bank_registers[i].saved = vga_register(bank_registers[i]);
        set_vga_register(bank_registers[i], values[i]);
    }
}

void bnk_epilog() {
    for (const auto& r : bank_registers) set_vga_register(r, uint8_t(*r.saved));
}
