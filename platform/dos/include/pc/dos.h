// DOS paths and commands on the host.
//
// A DOS path "k:\files\clientes.dat" (drive letter and names case-insensitive,
// backslashes) maps to a file under the folder its drive maps to; a path that
// would leave that folder is refused. system() runs a command through a small
// interpreter of our own (never /bin/sh).
#pragma once

#include <cstdio>
#include <string>

namespace pc {

// The host path of a DOS path: an existing entry matched case-insensitively,
// or a new one in lower case. Empty when the drive is unmapped or the path
// would leave its folder.
std::string host_path(const std::string& dos_path);

// fopen/remove/rename/access on DOS paths. A refused path fails as "not found".
std::FILE* fopen(const char* dos_path, const char* mode);
int remove(const char* dos_path);
int rename(const char* from_dos_path, const char* to_dos_path);
bool exists(const char* dos_path);

// Runs a command: built-in rename/ren (second name in the first's folder;
// fails when the target exists) and del; otherwise a program found in the
// running program's own folder, then along PATH. Returns its exit status, 127
// when not found, -1 only when the interpreter itself cannot run. While a
// graphics mode is on the child runs in a console box over the picture.
int system(const char* command);

class Machine;
// Installs DOS's keyboard services on the machine's interrupt 21h: AH=0Bh
// input status (AL FFh when a key waits, else 0), AH=08h/07h read a key
// without echo (an extended key as two reads: 0, then its scan code), AH=01h
// read with echo, AH=02h write the character in DL.
void install_dos_services(Machine& machine);

} // namespace pc
