// The console box: while a graphics mode is on, a command's program runs on a
// pseudo-terminal and its screen is a framed box of 8x8 text cells drawn into
// the picture itself (so snapshots show it). The picture under the box is
// kept and put back when the box goes.
//
// Keys go to the child as a terminal sends them. A child of ours asks for
// each key it waits for (pc/console.h); the box then hands it the next key of
// the key script, or, once nobody can type any more, the end of its input.
#pragma once

#include "pc/machine.h"

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pc {

class TerminalScreen;

class ConsoleBox {
public:
    ConsoleBox(Machine& machine, std::string title);
    ~ConsoleBox(); // puts the picture back
    ConsoleBox(const ConsoleBox&) = delete;
    ConsoleBox& operator=(const ConsoleBox&) = delete;

    // Runs a program to its end in the box: its exit status (128 + the signal
    // when a signal ended it, 126 when it could not be started), or -1 when
    // no pseudo-terminal or process could be had. At real speed the box stays
    // a moment after the end when the program's last text came after its
    // last key wait.
    int run(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment);

    // Shows code page 437 text in the box and holds it hold_ms of program
    // time (a key typed meanwhile ends the hold; it stays for the program).
    void show(std::string_view cp437, unsigned hold_ms);

    // The program ends while a child runs: let the child finish on its own,
    // with no input and nothing shown, rather than hang it up mid-work.
    void finish_child();

private:
    bool keys_may_come() const;
    bool pump_output(bool draw); // whether anything new came
    void send_end_of_input();
    void redraw();

    Machine& machine_;
    std::string title_;
    Picture saved_;
    std::unique_ptr<TerminalScreen> screen_; // the child's text, as its terminal would show it
    int master_ = -1;
    pid_t child_ = -1;
    int key_requests_ = 0; // asked for and not yet answered
};

} // namespace pc
