// The extended memory interface library: finds the XMS driver and allocates,
// frees and copies blocks of extended memory for a real-mode program.
//
// Call hipresent() first; hiinit() once, and only when hipresent() found a
// driver; then the others. Sizes are bytes here; the driver counts in KB.
// Far pointers are real-mode addresses in conventional memory.
#pragma once

#include "pc/cpu.h"

#include <cstdint>

// 1 if an XMS driver is installed, else 0.
uint16_t hipresent();
// Finds and keeps the driver's entry point.
void hiinit();
// Size of the largest free block, in bytes.
uint32_t hicontig();
// Total free extended memory, in bytes.
uint32_t hiavail();
// Allocates a block of `bytes` rounded up to whole kilobytes: its handle, or 0.
uint16_t hialloc(uint32_t bytes);
// Frees a block: 1 on success, 0 on failure.
uint16_t hifree(uint16_t handle);
// Copies `len` bytes from `src` to `offset` in the block: 1 on success, 0 on failure.
uint16_t real2hi(uint16_t handle, uint32_t offset, pc::FarPtr src, uint16_t len);
// Copies `len` bytes from `offset` in the block to `dest`: 1 on success, 0 on failure.
uint16_t hi2real(pc::FarPtr dest, uint16_t handle, uint32_t offset, uint16_t len);
