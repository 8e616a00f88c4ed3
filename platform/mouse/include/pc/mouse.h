// The mouse driver on interrupt 33h, fed by the host pointer.
//
// The host pointer is a position over the picture (the window, or {mouse:X,Y}
// of the key script); the driver reports it in the program's own units:
// picture pixel X of a picture W pixels wide is min + X * (max - min) / W of
// the horizontal range the program set (function 0007h), likewise Y with the
// vertical range (0008h). Functions served:
//   0000h reset: AX = FFFFh (installed), BX = 2 buttons; ranges to the default
//         virtual screen, 0..639 by 0..199
//   0003h position: CX = x, DX = y, BX = 0 (the host buttons are not passed on)
//   0007h horizontal range CX..DX, 0008h vertical range CX..DX (swapped when
//         given the wrong way round)
//   000Fh mickey-to-pixel ratio: accepted, and of no effect, since the
//         position is absolute
// Other functions leave the registers as they are. With VPC_MOUSE=0 no driver
// is installed, so function 0000h comes back with AX = 0. Start at install_mouse().
#pragma once

#include "pc/machine.h"

#include <cstdint>
#include <optional>

namespace pc {

class Mouse : public Device {
public:
    static constexpr uint8_t vector = 0x33;

    // Installs the driver on interrupt 33h, unless the settings say the
    // machine has no mouse.
    explicit Mouse(Machine& machine);
    ~Mouse() override;
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    bool installed() const { return hook_.has_value(); }

private:
    struct Range {
        int16_t min, max;
    };
    void serve(Registers& regs);
    void reset();
    // Host pointer pixel `pixel` of a picture side `size` pixels long, in `range`.
    static int16_t scale(int pixel, int size, Range range);

    Machine& machine_;
    std::optional<VectorHook> hook_; // interrupt 33h, while installed
    Range horizontal_{0, 639}, vertical_{0, 199};
};

// The machine's mouse driver, loaded on first use.
Mouse& install_mouse(Machine& machine = Machine::current());

} // namespace pc
