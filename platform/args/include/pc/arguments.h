// The host command line of every program of the suite: --help and --version,
// and the refusal of arguments a program does not take. The check runs first
// thing in main(), before the machine starts, so an answer or a refusal reads
// and writes no file.
//
//   int main(int argc, char** argv) {
//       pc::take_no_arguments(argc, argv, about);
//       ...
#pragma once

namespace pc {

enum class Language { english, spanish };

// What a program tells about itself. The texts are UTF-8 for the host's
// terminal, whatever code page the program's own screens use.
struct About {
    const char* name;                      // the program's file name, e.g. "veltris"
    const char* summary;                   // one line: what it is
    const char* help;                      // how to start it, its keys and files: lines of text,
                                           // headed "Keys:" and so on, items indented
    const char* settings;                  // the VPC_ settings it reads, one indented item a line,
                                           // printed under "Settings:" with where they are read
                                           // from; null for a program that reads none of them
    const char* readme;                    // its README, relative to the suite's documents
    Language language = Language::english; // of the refusal and the README line
};

// Both calls below also watch the program's standard streams, once: every
// write to standard error first flushes standard output, so that the two
// come out in the order written, and at exit output that could not be
// written (a full disk) is said on standard error and ends the program with
// status 1, whatever status it ended with.

// For a program that takes no arguments: with none it returns; --help or
// --version as the only argument is answered on standard output and ends the
// program with status 0; anything else gets a one-line usage on standard error
// and status 2.
void take_no_arguments(int argc, char** argv, const About& about);

// For a program with a grammar of its own: --help or --version as the sole
// argument is answered as above; every other command line returns untouched.
void answer_help_or_version(int argc, char** argv, const About& about);

// What each program of the suite tells about itself (programs.cpp).
namespace about {
extern const About veltris, zunda, ordena, lexaro, kobran4, qorlink, pindor, vorlax, zudaza, muestra;
}

} // namespace pc
