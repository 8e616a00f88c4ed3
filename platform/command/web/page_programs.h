// The browser build's processes: a command's program of the suite (ordena,
// zunda) runs in a hidden frame of our page, a fresh copy of the program
// with globals of its own, and ends without ending us. The console box reaches it as it reaches a child on a
// pseudo-terminal: a file descriptor that reads the child's terminal output
// and writes its keys, and a status once it has ended. Drive K is written to
// IndexedDB before the child starts and read back after it ends, so each
// sees the other's files.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pc {

// The name, when the page knows a program of that name (ignoring case and
// .exe/.com); else empty.
std::string page_program(const std::string& name);
// Starts it; the child's id, or -1. `master` gets its terminal's descriptor.
pid_t page_spawn(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, int& master);
// True once the child has ended, with a wait status (WEXITSTATUS works on it).
bool page_child_ended(pid_t child, int& status);
// Ends the child at once.
void page_child_stop(pid_t child);

} // namespace pc
