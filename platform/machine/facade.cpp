// The free functions the programs call, forwarded to the process's machine.
#include "pc/machine.h"

#include <cstdio>

namespace pc {

// Each function here looks up the current machine and hands the work to its clock, tone, settings
// or processor; the only state kept in these functions is the text buffer of ctime. The delay and
// sound calls write their trace line before they act. time and ctime both look at clock_start and
// must agree on it, or a set time would print shifted by the host's time zone.
void delay(unsigned ms) {
    Machine& m = Machine::current();
    m.trace().line("delay " + std::to_string(ms));
    // Widened before the multiplication: 5,000,000 ms is 5,000,000,000 us, more than 32 bits hold.
    m.wait_until_us(m.clock().now_us() + uint64_t(ms) * 1000);
}

void sound(unsigned hz) {
    Machine& m = Machine::current();
    m.trace().line("sound " + std::to_string(hz));
    m.tone(hz);
}

void nosound() {
    Machine& m = Machine::current();
    m.trace().line("nosound");
    // Silence is a tone of 0 Hz, so sound(0) does the same and differs only in its trace line.
    m.tone(0);
}

std::time_t time(std::time_t* out) {
    Machine& m = Machine::current();
    // With a set start the date follows program time in whole seconds: 2,999,999 us after it still
    // gives start + 2. Without one it is the host's time, whatever the program clock says.
    std::time_t t = m.settings().clock_start
                        ? *m.settings().clock_start + static_cast<std::time_t>(m.clock().now_us() / 1000000)
                        : std::time(nullptr);
    if (out) *out = t;
    return t;
}

char* ctime(const std::time_t* t) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Shared by all calls: the next ctime overwrites the text, so a caller that keeps it must copy
    // it.
    static char text[64];
    std::tm tm{};
    // A VPC_CLOCK time is kept as if it were UTC, so it reads back unchanged.
    if (Machine::current().settings().clock_start)
        gmtime_r(t, &tm);
    else
        localtime_r(t, &tm);
    // The day is padded to three places and tm_year counts from 1900, so time 0 with a set clock
    // gives "Thu Jan  1 00:00:00 1970" and a line end.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %02d:%02d:%02d %d\n", days[tm.tm_wday % 7],
                  months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return text;
}

void exit(int status) { Machine::current().end(status); }

void on_close(std::function<void()> handler) { Machine::current().set_close_handler(std::move(handler)); }
void on_save(std::function<void()> handler) { Machine::current().set_save_handler(std::move(handler)); }

// The number is cut to its low byte, as in getvect and setvect: 0x121 reaches interrupt 0x21.
void int86(int n, Registers& regs) { Machine::current().cpu().interrupt(static_cast<uint8_t>(n), regs); }
uint8_t inportb(uint16_t port) { return Machine::current().cpu().in(port); }
void outportb(uint16_t port, uint8_t value) { Machine::current().cpu().out(port, value); }
void disable() { Machine::current().cpu().cli(); }
void enable() { Machine::current().cpu().sti(); }
FarPtr getvect(int n) { return Machine::current().cpu().vector(static_cast<uint8_t>(n)); }
void setvect(int n, FarPtr routine) { Machine::current().cpu().set_vector(static_cast<uint8_t>(n), routine); }

// A C++ function has no far address to put in a vector, so the machine supplies one that stands
// for it.
void setvect(int n, void (*routine)(Registers& regs)) {
    Machine& m = Machine::current();
    m.cpu().set_vector(static_cast<uint8_t>(n), m.program_routine(routine));
}

void farcall(FarPtr where, Registers& regs) { Machine::current().cpu().call(where, regs); }

uint8_t peekb(uint16_t segment, uint16_t offset) {
    // FarPtr takes the offset first, the reverse of the parameters here; swapping them would still
    // compile.
    return Machine::current().cpu().memory().read8(FarPtr{offset, segment});
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    Machine::current().cpu().memory().write8(FarPtr{offset, segment}, value);
}

uint16_t peek(uint16_t segment, uint16_t offset) {
    // Words are read by linear address, not by FarPtr as bytes are: in real mode 0x40:0x1A is
    // 0x41A.
    return Machine::current().cpu().memory().read16(FarPtr{offset, segment}.linear());
}

void poke(uint16_t segment, uint16_t offset, uint16_t value) {
    Machine::current().cpu().memory().write16(FarPtr{offset, segment}.linear(), value);
}

} // namespace pc
