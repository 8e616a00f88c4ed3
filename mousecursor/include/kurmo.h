// kurmo: an arrow-shaped mouse pointer, placed to the single dot, on the VGA
// 80x25 text screen (8x16 font).
//
// The text screen has no graphics, so the pointer borrows four character
// codes, 220 to 223: the 2x2 block of cells under the pointer is given those
// codes, and their glyphs in the font plane are rewritten on every move as the
// glyphs of the characters that really stand there with the arrow drawn over
// them. A timer hook asks the mouse driver for the position on every tick and
// redraws when it has changed.
//
// Units: mouse units (0..5120 across, 0..6400 down, the ranges kurmo sets),
// dots (mouse units / 8 across, / 16 down: 0..640, 0..400) and cells
// (dot x >> 3, dot y >> 4).
//
// Start reading at kurmo_init and kurmo_show in kurmo.cpp.
#pragma once

#include "pc/cpu.h"

#include <cstdint>

// ---- State ----
extern int16_t kurmo_on;              // 1 while shown; while 0, drawing requests do nothing
extern int16_t kurmo_x, kurmo_y;      // cell of the pointer, set by each drawing request while shown
extern int16_t kurmo_xr, kurmo_yr;    // dot the pointer was last drawn at
extern int16_t kurmo_px, kurmo_py;    // top-left cell of the block with the pointer codes; -1, -1: none
extern uint8_t kurmo_scr[4];          // codes that stood in that block: TL, TR, BL, BR
extern const uint8_t kurmo_cfill[16]; // arrow fill, a byte a dot row, bit 7 leftmost: set bit sets the dot
extern const uint8_t kurmo_cmask[16]; // arrow mask: clear bit clears the dot, set bit keeps the one beneath
extern uint16_t kurmo_cfl[16], kurmo_cml[16]; // fill and mask shifted to the dot offset: high byte left cell
extern uint8_t kurmo_font[4080];              // the screen font, 16 rows a code for codes 0..254
extern pc::FarPtr kurmo_int8;                 // the timer routine kurmo found on interrupt 8

// ---- Public operations ----
int16_t kurmo_init();                     // 1 when ready; 0 when no mouse driver answers
int16_t kurmo_show(int16_t x, int16_t y); // draws the pointer at dot (x, y)
void kurmo_hide();
void kurmo_reveal();
void kurmo_getxy(int16_t* x, int16_t* y);       // the pointer's cell
void kurmo_mouse_getxy(int16_t* x, int16_t* y); // the mouse position, in mouse units
void kurmo_close();                             // gives interrupt 8 back; the pointer stays drawn

// ---- Inner workings, open to programs that want the glyph transfer ----
void kurmo_int(pc::Registers& regs);   // the timer hook
void kurmo_save(int16_t x, int16_t y); // block at top-left cell (x, y) into kurmo_scr
void kurmo_restore(int16_t x, int16_t y);
void kurmo_cp(int16_t f, int16_t t); // glyph of code f to the slot of code t in kurmo_font
void kurmo_vpoke(int16_t x, int16_t y, uint8_t v);
int16_t kurmo_vpeek(int16_t x, int16_t y);
// Moves `chars` glyphs from code `first` between `buff` and the font plane:
// to the plane when `set` is non-zero, from it when 0. Waits for a retrace.
void vga_char(int16_t chars, int16_t first, uint8_t* buff, int16_t set);
void bnk_prolog(int16_t bank); // saves six VGA registers, maps plane `bank` at A000h
void bnk_epilog();             // puts them back
