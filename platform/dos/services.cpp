// DOS's keyboard and character services (interrupt 21h) for real-mode
// programs, answered through the console so that keys come from wherever
// the program's keys come from. Functions not listed return unchanged.
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr struct {
    uint8_t function; // AH
    void (*serve)(Registers& regs);
} services[] = {
    {0x01, [](Registers& r) { r.set_al(static_cast<uint8_t>(getche())); }}, // read, echoed
    {0x02, [](Registers& r) { putch(static_cast<uint8_t>(r.dx)); }},        // write DL
    {0x07, [](Registers& r) { r.set_al(static_cast<uint8_t>(getch())); }},  // read, raw
    {0x08, [](Registers& r) { r.set_al(static_cast<uint8_t>(getch())); }},  // read, no echo
    {0x0B, [](Registers& r) { r.set_al(kbhit() ? 0xFF : 0x00); }},          // input status
};

} // namespace

void install_dos_services(Machine& machine) {
    machine.cpu().set_handler(0x21, [](Registers& regs) {
        for (const auto& s : services)
            if (s.function == regs.ah()) s.serve(regs);
    });
}

void install_dos_services() { install_dos_services(Machine::current()); }

} // namespace pc
