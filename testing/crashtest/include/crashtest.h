// Crash tests for programs that must never lose data: a program is run under
// ptrace, its changes to files (writes to regular files, creating or
// truncating opens, renames, links, deletes, syncs, truncations) are counted,
// and at the chosen one the program is killed before that change is made, or
// the call fails with EIO. Reads of files are counted apart, and the chosen
// one can fail with EIO as well (a disk that cannot give back what it holds).
// A test then checks what the next run makes of the files left behind.
//
// Typical use: count the steps of an undisturbed run, then let
// at_every_step() walk every fault over every step: restore the fixture, run
// with that fault, run again without one, and check the result.
//
// A kill leaves the page cache, so it never shows what a power cut does.
// record() therefore also notes every change a run makes to the files under
// one folder, and power_cuts() builds from that the states the disk could be
// left in if the power went at any point of the run. Start reading there for
// power-loss tests.
//
// Linux on x86-64 only.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace crashtest {

enum class Fault {
    none,
    kill,      // SIGKILL just before the chosen change: the power goes off
    fail_once, // the chosen call fails with EIO, the later ones work
    fail_all,  // the chosen call and every later change fail with EIO
    fail_read, // the chosen read of a file (counted apart, see Run::reads) fails with EIO
};

struct Run {
    int status = -1;      // exit status; -1 when killed by a signal
    int steps = 0;        // file changes seen (up to the fault)
    int reads = 0;        // reads of files seen (up to the fault)
    bool faulted = false; // the chosen step was reached
    std::string output;   // standard output and error together
};

// Whether this process may trace its children (false in some sandboxes).
bool available();

// Runs `argv` (argv[0] a path) with `env` added to this process's environment
// and standard input at end of file, injecting `fault` at step `at` (from 1).
// With Fault::none the program runs untraced and `steps` stays 0.
Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env, Fault fault = Fault::none,
        int at = 0);

// The steps of an undisturbed run: run() traced, without a fault.
Run count_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Each fault of `faults` at every step the undisturbed run `clean` (from
// count_steps) saw it can come at: 1..clean.reads for Fault::fail_read,
// 1..clean.steps for the others. Before each, `lay` puts the files back as
// they were; then `step` runs the program with that fault at that step and
// checks what it left, under a trace that names the fault and the step. The
// walk stops at the first fatal failure, so that one broken case does not
// flood the log; a test with more to check after it calls it within
// ASSERT_NO_FATAL_FAILURE. Built with the tests only: it reports through
// GoogleTest.
void at_every_step(const Run& clean, std::initializer_list<Fault> faults, const std::function<void()>& lay,
                   const std::function<void(Fault, int)>& step);

// ---- Power cuts ----

// The regular files of a folder tree: path relative to its root -> bytes.
using Files = std::map<std::string, std::string>;

Files snapshot(const std::filesystem::path& root);

// Makes the regular files under `root` exactly `files` (folders stay; missing
// ones are made).
void lay(const std::filesystem::path& root, const Files& files);

// One change a program made to the files under the recorded folder. Files
// are told apart by a number of their own (their inode, in effect), so that
// a file keeps its identity through links, renames and unnamed creation.
struct Change {
    enum class Kind {
        create,         // `name` made, a new empty `file`
        create_unnamed, // a new empty `file` with no name yet (O_TMPFILE)
        write,          // `bytes` at `offset` of `file`
        truncate,       // `file` cut or grown to `offset` bytes
        sync_file,      // fsync or fdatasync of `file`: its data is on disk
        sync_folder,    // fsync of the folder `name`: its entries are on disk
        sync_failed,    // a sync of `file` (or of the folder `name`, when 0) that failed
        sync_all,       // sync or syncfs: everything is on disk
        link,           // `file` given the further name `name`
        rename,         // `name` moved to `to`, replacing what was there
        unlink,         // `name` removed
    };
    Kind kind;
    int file = 0;
    std::string name;
    std::string to;
    long long offset = 0;
    std::string bytes;

    bool names() const; // a change to a folder's entries
    bool data() const;  // a change to a file's bytes
};

std::string describe(const Change& change);

struct Recording {
    Run run;
    Files before;                     // the files when the run began
    std::map<std::string, int> names; // their names -> file numbers
    std::vector<Change> changes;      // in the order they were made
    // Every change applied in order to `before` gives the files found after
    // the run: the record missed nothing.
    bool faithful = false;
};

// Runs `argv` traced and records every change it makes to the files under
// `root`; with a fail_once or fail_all `fault` at step `at`, as run() does
// (a failed call changes nothing and is not recorded), so that a power cut
// after a failure the program reported can be built too.
Recording record(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::filesystem::path& root, Fault fault = Fault::none, int at = 0);

// The files a power cut could leave after the first `after` changes.
struct PowerCut {
    int after = 0;
    std::string how; // which of the changes not yet synced survived, in words
    Files files;
};

struct CutOptions {
    int samples = 4;   // random states per point besides the fixed ones
    unsigned seed = 1; // the same seed gives the same states
};

// The states a power cut at each point of the recorded run could leave,
// under the pessimistic rules every file system is allowed to follow:
// - a file's data is certain only up to its last fsync or fdatasync; after a
//   sync of it that failed, what was written before that sync is never
//   certain (the kernel may have dropped it), whatever later syncs say;
// - a create, link, rename or unlink is certain only once its folder has
//   been synced after it (and not across a failed sync of that folder), and
//   unsynced ones survive in any combination;
// - each unsynced write survives whole, not at all, or in part: a prefix,
//   its later 512-byte sectors without its first, only the file's 4 KiB
//   pages after the first one the unsynced writes touch, or only the length
//   it gave the file, the new bytes reading as zeros; each unsynced
//   truncation whole or not at all.
// For every point from 0 (nothing done) to the last change: the state with
// only what was synced, unsynced names without unsynced data, unsynced data
// without unsynced names, everything, each of the partial writes above with
// every unsynced name, and `samples` random mixtures; states equal to one
// already listed for that point are left out.
std::vector<PowerCut> power_cuts(const Recording& recording, const CutOptions& options = {});

} // namespace crashtest
