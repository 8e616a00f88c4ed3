// Commands run as DOS runs them, through a small interpreter of our own
// (never /bin/sh).
#pragma once

namespace pc {

// Runs a command: built-in rename/ren (second name in the first's folder;
// fails when the target exists) and del; otherwise a program found in the
// running program's own folder, then along PATH. Returns its exit status, 127
// when not found, -1 only when the interpreter itself cannot run. While a
// graphics mode is on the child runs in a console box over the picture.
int system(const char* command);

} // namespace pc
