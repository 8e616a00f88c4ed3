// DOS paths on the host, and DOS's keyboard services.
//
// A DOS path "k:\files\clientes.dat" (drive letter and names case-insensitive,
// backslashes) maps to a file under the folder its drive maps to; a path that
// would leave that folder is refused. The file calls here take DOS paths.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The host path of a DOS path: an existing entry matched case-insensitively,
// or a new one in lower case. Empty when the drive is unmapped or the path
// would leave its folder.
std::string host_path(const std::string& dos_path);

// `name` with its ASCII capitals in lower case, as DOS compares names.
std::string ascii_lower(std::string_view name);

// The entry of `dir` named `name` as DOS matches names, ignoring case, among
// those `fits` takes: the exact name first, else the first match in name
// order. Nothing when there is none.
std::optional<std::string> entry_ignoring_case(const std::filesystem::path& dir, const std::string& name,
                                               const std::function<bool(const std::filesystem::path&)>& fits);

// fopen/remove/rename/access on DOS paths. A refused path fails as "not found".
// fopen() opens regular files only, and never waits: a FIFO, a device or a
// folder fails at once (EINVAL, EISDIR), as a file that cannot be opened, and
// "w" empties nothing but a regular file.
std::FILE* fopen(const char* dos_path, const char* mode);
int remove(const char* dos_path);
int rename(const char* from_dos_path, const char* to_dos_path);
bool exists(const char* dos_path);

class Machine;
// Installs DOS's keyboard services on the machine's interrupt 21h: AH=0Bh
// input status (AL FFh when a key waits, else 0), AH=08h/07h read a key
// without echo (an extended key as two reads: 0, then its scan code), AH=01h
// read with echo, AH=02h write the character in DL. Without a machine: the
// process's own.
void install_dos_services(Machine& machine);
void install_dos_services();

} // namespace pc
