// The host command line of every program of the suite: --help and --version,
// and the refusal of arguments a program does not take. The check runs first
// thing in main(), before the machine starts, so an answer or a refusal reads
// and writes no file. Each program tells about itself in an About of its own
// folder:
//
//   int main(int argc, char** argv) {
//       pc::take_no_arguments(argc, argv, about);
//       ...
#pragma once

#include "pc/settings.h"

namespace pc {

// What a program tells about itself. The texts are UTF-8 for the host's
// terminal, whatever code page the program's own screens use. --help and the
// manual pages are made from it and from the settings table.
struct About {
    const char* name;    // the program's file name, e.g. "veltris"
    const char* summary; // one line: what it is
    const char* help;    // how to start it ("Usage: NAME ..." first), what it does, then its keys and
                         // files: each a heading such as "Keys:" over items indented two spaces
    unsigned settings;   // the Readers marks of the settings it reads; 0: it reads none
    const char* readme;  // its README, relative to the suite's documents
    Language language = Language::english; // of its help, refusals and errors
    // For its manual pages only: its exit statuses, as "  N  meaning" items,
    // and command lines that show it at work, one a line.
    const char* exit_status = nullptr;
    const char* examples = nullptr;
    // For a program that speaks Spanish: its summary, help and exit statuses
    // in English, for its English manual page.
    const About* english = nullptr;
};

// The running program's own, made by the build from its folder's about.txt
// (program_about in cmake/Suite.cmake).
extern const About program_about;

// Both calls below also watch the program's standard streams, once: every
// write to standard error first flushes standard output, so that the two
// come out in the order written, and at exit output that could not be
// written (a full disk) is said on standard error and ends the program with
// status 1, whatever status it ended with.

// For a program that takes no arguments: with none it returns; --help or
// --version as the only argument is answered on standard output and ends the
// program with status 0; anything else gets a one-line usage on standard error
// and status 2. Either way the program's language is known from then on.
void take_no_arguments(int argc, char** argv, const About& about);

// For a program with a grammar of its own: --help or --version as the sole
// argument is answered as above; every other command line returns untouched.
void answer_help_or_version(int argc, char** argv, const About& about);

// The keys the window takes for itself, which no program sees.
struct HostKey {
    Bilingual keys, does;
};
std::span<const HostKey> host_keys();

} // namespace pc
