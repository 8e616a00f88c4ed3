// Crash tests for programs that must never lose data: a program is run under
// ptrace, its changes to files (writes to regular files, creating or
// truncating opens, renames, links, deletes, syncs, truncations) are counted,
// and at the chosen one the program is killed before that change is made, or
// the call fails with EIO. A test then checks what the next run makes of the
// files left behind.
//
// Typical use: count the steps of an undisturbed run, then for every step
// and every fault, restore the fixture, run with that fault, run again
// without one, and check the result.
//
// Linux on x86-64 only.
#pragma once

#include <string>
#include <vector>

namespace crashtest {

enum class Fault {
    none,
    kill,      // SIGKILL just before the chosen change: the power goes off
    fail_once, // the chosen call fails with EIO, the later ones work
    fail_all,  // the chosen call and every later change fail with EIO
};

struct Run {
    int status = -1;      // exit status; -1 when killed by a signal
    int steps = 0;        // file changes seen (up to the fault)
    bool faulted = false; // the chosen step was reached
    std::string output;   // standard output and error together
};

// Whether this process may trace its children (false in some sandboxes).
bool available();

// Runs `argv` (argv[0] a path) with `env` added to this process's environment
// and standard input at end of file, injecting `fault` at step `at` (from 1).
// With Fault::none the program runs untraced and `steps` stays 0.
Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        Fault fault = Fault::none, int at = 0);

// The steps of an undisturbed run: run() traced, without a fault.
Run count_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env);

} // namespace crashtest
