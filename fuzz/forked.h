// Runs a whole program, linked into the fuzz target from its library, in
// a forked child: every run starts from the fresh state a program starts
// with (its globals, the emulated machine), and yet the coverage the child
// reaches is carried back, so libFuzzer is guided by it as in-process.
//
// The child's standard input is at its end (key waits go on), its output
// goes to a file; a sanitizer report ends it with status 86, which no
// program uses.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files.h"

#include "pc/machine.h"

extern "C" {
// The sanitizers' last call before they end a process, when built with them.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizers' own name
void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));
}

namespace fuzz {

struct Ended {
    int status = -1; // exit status, or -1 when a signal ended it
    std::string output;
};

namespace forked_detail {

// The 8-bit coverage counters of the executable, where the linker laid them
// out in a build for libFuzzer. They are reached through assembly: a C++
// declaration of these names would stand in the way of the compiler's own.
// None in an ordinary build.
#ifdef SUITE_FUZZ_COVERAGE
inline uint8_t* counters() {
    uint8_t* p;
    asm("leaq __start___sancov_cntrs(%%rip), %0" : "=r"(p));
    return p;
}
inline size_t counters_size() {
    uint8_t* end;
    asm("leaq __stop___sancov_cntrs(%%rip), %0" : "=r"(end));
    return static_cast<size_t>(end - counters());
}
#else
inline uint8_t* counters() { return nullptr; }
inline size_t counters_size() { return 0; }
#endif

// Shared with the children: where each leaves its counters.
inline uint8_t* shared_counters() {
    static uint8_t* shared = [] {
        size_t n = counters_size();
        if (n == 0) return static_cast<uint8_t*>(nullptr);
        void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }();
    return shared;
}

// Runs first at the child's exit (registered last): hands its counters over
// and ends it with its status, past the fuzzer's own exit handlers.
inline void child_exit(int status, void*) {
    if (uint8_t* shared = shared_counters()) std::memcpy(shared, counters(), counters_size());
    ::_exit(status);
}

inline void child_report() { ::_exit(86); }

} // namespace forked_detail

// The drive K of a whole-program fuzzer: a scratch drive made on the first
// input, with the machine made once before any fork (each run starts on a
// copy of it), and its files folder emptied for each input. Answers the
// folder of K.
inline std::filesystem::path program_drive(const char* name) {
    static const std::filesystem::path k = scratch_drive(name);
    static pc::Machine& machine = pc::Machine::current();
    (void)machine;
    std::filesystem::remove_all(k / "files");
    std::filesystem::create_directories(k / "files");
    return k;
}

// Runs the program as veltris starts it, with its name and no arguments, its
// output in the file `output`.
inline Ended run_forked(int (*program_main)(int, char**), const char* name,
                        const std::filesystem::path& output) {
    using namespace forked_detail;
    uint8_t* shared = shared_counters();
    if (shared) std::memset(shared, 0, counters_size());
    std::fflush(nullptr);
    Ended ended;
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::on_exit(child_exit, nullptr);
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(child_report);
        std::string arg0 = name;
        char* argv[] = {arg0.data(), nullptr};
        std::exit(program_main(1, argv));
    }
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        uint8_t* own = counters();
        if (shared)
            for (size_t i = 0, n = counters_size(); i < n; ++i)
                if (shared[i] > own[i]) own[i] = shared[i];
    }
    ended.output = read_file(output);
    return ended;
}

} // namespace fuzz
