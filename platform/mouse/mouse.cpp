// The mouse driver of interrupt 33h: a table of the functions it serves,
// each reading and writing the caller's registers.
#include "pc/mouse.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc {

namespace {

// Picture size assumed before any mode is set: the driver's text-mode
// virtual screen.
constexpr int default_width = 640, default_height = 200;

} // namespace

Mouse::Mouse(Machine& machine) : machine_(machine) {
    if (!machine.settings().mouse) return;
    hook_.emplace(machine.cpu(), vector, [this](Registers& regs) { serve(regs); });
    // The program draws its own pointer: the host's would hide it.
    machine.display().backend().hide_pointer_over_picture(true);
}

Mouse::~Mouse() {
    // The hook takes the driver's routine off the vector as it goes.
    if (installed()) machine_.display().backend().hide_pointer_over_picture(false);
}

void Mouse::reset() {
    horizontal_ = {0, default_width - 1};
    vertical_ = {0, default_height - 1};
}

int16_t Mouse::scale(int pixel, int size, Range range) {
    pixel = std::clamp(pixel, 0, size - 1);
    return int16_t(range.min + int64_t(pixel) * (range.max - range.min) / size);
}

void Mouse::serve(Registers& regs) {
    using Function = void (*)(Mouse&, Registers&);
    struct Entry {
        uint16_t ax;
        Function run;
    };
    static constexpr auto make_range = [](Registers& r) {
        Range range{int16_t(r.cx), int16_t(r.dx)};
        if (range.min > range.max) std::swap(range.min, range.max);
        return range;
    };
    static constexpr std::array<Entry, 5> functions{{
        {0x0000,
         [](Mouse& m, Registers& r) {
             m.reset();
             r.ax = 0xFFFF;
             r.bx = 2;
         }},
        {0x0003,
         [](Mouse& m, Registers& r) {
             const Picture& picture = m.machine_.display().picture();
             bool sized = picture.width() > 0 && picture.height() > 0;
             int width = sized ? picture.width() : default_width;
             int height = sized ? picture.height() : default_height;
             r.cx = uint16_t(scale(m.machine_.pointer_x(), width, m.horizontal_));
             r.dx = uint16_t(scale(m.machine_.pointer_y(), height, m.vertical_));
             r.bx = 0;
         }},
        {0x0007, [](Mouse& m, Registers& r) { m.horizontal_ = make_range(r); }},
        {0x0008, [](Mouse& m, Registers& r) { m.vertical_ = make_range(r); }},
        {0x000F, [](Mouse&, Registers&) {}}, // the position is absolute: no ratio applies
    }};
    for (const auto& f : functions)
        if (f.ax == regs.ax) return f.run(*this, regs);
}

Mouse& install_mouse(Machine& machine) {
    return machine.device<Mouse>([&] { return std::make_unique<Mouse>(machine); });
}

} // namespace pc
