// The command interpreter behind system(): a small one of our own, never the
// host's shell. Start reading at Interpreter::run().
//
// A command line is words split at spaces. The built-ins (rename/ren, del/
// erase) work on DOS paths. Any other first word names a program, looked up
// ignoring case and a .exe/.com ending, first in the running program's own
// folder, then along PATH. While a graphics mode is on, the program runs in
// a console box over the picture; otherwise it shares our terminal.
#include "pc/command.h"

#include "console_box.h"
#include "exec_array.h"
#ifdef __EMSCRIPTEN__
#include "web/page_programs.h"
#endif
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace pc {
namespace {

// What the box says about a command it cannot find, and how long.
constexpr unsigned not_found_hold_ms = 2000;

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

void complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// rename A B: B is a plain name in A's folder; never over an existing file.
int builtin_rename(const std::vector<std::string>& words) {
    if (words.size() != 3 || words[2].find_first_of("\\/:") != std::string::npos) {
        complain("rename: give a file and its new name");
        return 1;
    }
    const std::string& from = words[1];
    size_t folder_end = from.find_last_of("\\/:");
    std::string to = (folder_end == std::string::npos ? "" : from.substr(0, folder_end + 1)) + words[2];
    if (!exists(from.c_str())) {
        complain("rename: file not found: " + from);
        return 1;
    }
    if (exists(to.c_str())) {
        complain("rename: a file named " + words[2] + " already exists");
        return 1;
    }
    if (pc::rename(from.c_str(), to.c_str()) != 0) {
        complain("rename: cannot rename " + from);
        return 1;
    }
    return 0;
}

int builtin_del(const std::vector<std::string>& words) {
    if (words.size() != 2) {
        complain("del: give one file");
        return 1;
    }
    if (pc::remove(words[1].c_str()) != 0) {
        complain("del: file not found: " + words[1]);
        return 1;
    }
    return 0;
}

constexpr struct {
    std::string_view name;
    int (*run)(const std::vector<std::string>& words);
} builtins[] = {
    {"rename", builtin_rename},
    {"ren", builtin_rename},
    {"del", builtin_del},
    {"erase", builtin_del},
};

bool is_program(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The program of `dir` named `name` ignoring case (the exact name first).
std::string program_in(const fs::path& dir, const std::string& name) {
    auto found = entry_ignoring_case(dir, name, is_program);
    return found ? (dir / *found).string() : "";
}

// The host program a command word names, or "" when there is none. A word
// with a folder or drive in it names no program we look up.
std::string find_program(std::string name, const std::string& own_dir) {
    if (name.find_first_of("\\/:") != std::string::npos) return "";
    std::string low = ascii_lower(name);
    if (low.size() > 4 && (low.ends_with(".exe") || low.ends_with(".com"))) name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == "..") return "";
    std::vector<std::string> dirs{own_dir};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) dirs.emplace_back(dir); // an empty entry does not mean "here"
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    for (const auto& dir : dirs)
        if (std::string found = program_in(dir, name); !found.empty()) return found;
    return "";
}

// Our environment for a child: never the key script, which is ours alone. A
// child that shares our terminal also shares whatever box that terminal is in.
std::vector<std::string> child_environment(bool in_box) {
    const std::string box_setting = std::string(console_box_env) + "=";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        if (entry.starts_with("VPC_KEYS=") || (in_box && entry.starts_with(box_setting))) continue;
        env.emplace_back(entry);
    }
    if (in_box) env.push_back(std::string(console_box_env) + "=1");
    return env;
}

// Runs a program on our own terminal and waits for it.
int run_here(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment) {
    std::vector<char*> argv = exec_array(args), envp = exec_array(environment);
    std::fflush(nullptr);
    pid_t pid;
    int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (error == EAGAIN || error == ENOMEM) return -1;
    if (error != 0) return 126; // found, but not a program the host can start
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

class Interpreter : public Device {
public:
    explicit Interpreter(Machine& machine) : machine_(machine) {
        // Ending while a child runs in the box: let the child finish first.
        machine.at_end([this] {
            if (box_) box_->finish_child();
        });
    }

    int run(std::string_view line) {
        std::vector<std::string> words = split_words(line);
        if (words.empty()) return 0;
        for (const auto& b : builtins)
            if (ascii_lower(words[0]) == b.name) return b.run(words);

        const bool boxed = console_route() == ConsoleRoute::picture;
        std::string program = find_program(words[0], machine_.program_dir());
#ifdef __EMSCRIPTEN__
        // The browser build has no host programs: the suite's own run in pages.
        if (program.empty()) program = page_program(words[0]);
#endif
        if (program.empty()) {
            // The words a PC's command interpreter answers with.
            std::string message = "Bad command or file name";
            if (boxed)
                ConsoleBox(machine_, words[0]).show(message, not_found_hold_ms);
            else
                complain(message);
            return 127;
        }
        std::vector<std::string> args = words;
        args[0] = fs::path(program).filename().string();
        if (!boxed) return run_here(program, args, child_environment(false));
        ConsoleBox box(machine_, words[0]);
        box_ = &box;
        int status = box.run(program, args, child_environment(true));
        box_ = nullptr;
        return status;
    }

private:
    Machine& machine_;
    ConsoleBox* box_ = nullptr;
};

} // namespace

int system(const char* command) {
    if (!command) return 1; // asking whether there is an interpreter: there is
    Machine& machine = Machine::current();
    auto& interpreter = machine.device<Interpreter>([&] { return std::make_unique<Interpreter>(machine); });
    int status = interpreter.run(command);
    machine.trace().line("system " + std::string(command) + " -> " + std::to_string(status));
    return status;
}

} // namespace pc
