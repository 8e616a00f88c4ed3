// What the suite's tests share: a file's bytes read and written whole, a
// scratch folder for one test, and a program run with its output captured.
// Start with run(): the tests of whole programs are built on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A file's bytes; nullopt when it cannot be opened.
std::optional<Bytes> read_file(const std::filesystem::path& path);
std::optional<std::string> read_text(const std::filesystem::path& path);

// Replaces a file with `bytes`, making its folder first; throws when it cannot.
void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// A new empty folder under the temporary directory, named from `prefix` and
// made for this call alone (mkdtemp): nothing another run or test left is
// ever taken for it. Throws when it cannot be made.
std::filesystem::path new_folder(const std::string& prefix);

// new_folder() for the whole test process, for tests whose settings are read
// once a process: removed with everything in it when the process that made
// it ends (not a death test's fork).
std::filesystem::path process_folder(const std::string& prefix);

// A new_folder() for one scope, removed with everything in it at its end
// unless the test running has failed, so that its files can be looked at.
class Scratch {
public:
    explicit Scratch(const std::string& prefix);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// The entries that can stand in the place of a lock file and that no lock
// can be kept on: a folder, a dangling symbolic link (to "nada" beside it)
// and a FIFO, each made at `path` by `make`, with a name for messages.
struct Unusable {
    const char* name;
    void (*make)(const std::filesystem::path& path);
};
std::span<const Unusable> unusable_lock_files();

struct Command {
    std::string program;                // its path
    std::vector<std::string> args = {}; // after the program's name
    // On top of this process's environment: "NAME=VALUE" sets, "NAME" removes.
    std::vector<std::string> env = {};
    std::string input = {};         // standard input, then end of file
    std::filesystem::path dir = {}; // working folder; empty for this process's
};

struct Result {
    int status = -1; // exit status; -1 when killed by a signal or not started
    std::string out;
    std::string err;
};

// Runs `command` to its end, capturing its standard output and error.
Result run(const Command& command);

} // namespace testsupport
