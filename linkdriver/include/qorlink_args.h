// What qorlink makes of its arguments: the output name, the -g flag, the
// LIBRARY_PATH directories and the words it writes into gcc's response file.
// main() in qorlink.cpp drives these; they live apart so that they can also be
// driven on their own (the fuzzer does).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qorlink {

extern int16_t have_exe_name;             // 1 once the output name has been taken
extern int16_t keep_debug;                // 1 once an argument starting "-g" is seen
extern std::string exe_name;              // output name, three-letter extension cut
extern std::vector<std::string> lib_dirs; // non-empty pieces of LIBRARY_PATH, in order

// An error that ends the run: main() prints the message on the stream and
// ends with the status.
struct Stop {
    std::FILE* stream;
    std::string message;
    int status;
};
[[noreturn]] void fail(std::FILE* stream, const std::string& message, int status);

// Fills lib_dirs from LIBRARY_PATH.
void read_library_path();

// Writes one word into the response file so that gcc reads it back as exactly
// that word.
void put_word(std::FILE* tmp, std::string_view word);

// Takes one argument: the output name, or a word for gcc.
void process_arg(std::FILE* tmp, std::string_view arg);

// Takes every word of the response file named after the "@" of arg.
void read_rspfile(std::FILE* tmp, std::string_view arg);

} // namespace qorlink
