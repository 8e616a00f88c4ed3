// The VPC_ settings, read once at start from the settings file and the
// environment; the environment wins.
//
// The settings file is $XDG_CONFIG_HOME/dalvent/dalvent.conf (by default
// ~/.config/dalvent/dalvent.conf): NAME=VALUE lines with the same names as
// the environment, # or ; comment lines, blank lines. Every setting is a row
// of settings_table(), which the reader walks and which --help, the manual
// pages and the README describe the settings from. Start at Settings::read().
#pragma once

#include "pc/output.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pc {

enum class Speed { real, instant };

// The language a program speaks: its --help, its refusals and its errors.
enum class Language { english, spanish };

// The language of the program running, as its About said (set when it reads
// its command line); English before, and in a test that has no About.
Language program_language();
void set_program_language(Language language);

// A text in both languages, UTF-8. `code` spans are marked with backquotes:
// the README shows them as code, --help as plain text, a manual page in bold.
struct Bilingual {
    const char* english;
    const char* spanish;
    const char* in(Language language) const { return language == Language::spanish ? spanish : english; }
};

// Which programs read a setting, by what they have: a program's About names
// the same marks, and its --help and manual page list the rows it shares.
enum Readers : unsigned {
    screen = 1u << 0, // a picture: a window, or headless in memory
    drive = 1u << 1,  // files on drive K
    clock = 1u << 2,  // shows the date and time
    mouse = 1u << 3,  // a mouse pointer
    xms = 1u << 4,    // extended memory
    tests = 1u << 5,  // a hook for the suite's own tests: listed in no program's help
    every_pc = screen | drive | clock | mouse | xms,
};

struct Settings;

// One setting: what it is called, what it takes and means, who reads it, and
// how its value is taken into Settings.
struct SettingRow {
    enum class Kind {
        word,   // one of `values`, separated by |
        number, // a whole number from `lowest` to `highest`
        text,   // anything `take` accepts
    };
    const char* name; // "VPC_SPEED"; "VPC_DRIVE_<L>" stands for one setting a drive letter
    Kind kind;
    const char* values; // word: "real|instant"
    int lowest, highest;
    Bilingual meaning;  // one line
    Bilingual fallback; // what holds when it is not set, or set empty
    unsigned readers;   // Readers
    // Takes a value that fits the kind (never empty unless `takes_empty`):
    // empty when taken, else why not, one line in the given language.
    // `name` is the setting's own name (VPC_DRIVE_J for the drive row).
    std::string (*take)(Settings& s, const std::string& name, const std::string& value, Language language);
    bool takes_empty = false; // an empty value is a value, not the default
    bool last = false;        // checked only once everything else could be honoured
};

// Every setting, in the order they are read and listed.
std::span<const SettingRow> settings_table();

struct Settings {
    bool headless = false;                  // VPC_DISPLAY=headless (default: window)
    Speed speed = Speed::real;              // VPC_SPEED; default instant when headless
    std::optional<std::string> keys;        // VPC_KEYS, the contents of @file already read
    std::string shots_dir = ".";            // VPC_SHOTS, an existing folder we may write in
    bool shots_dir_given = false;           // VPC_SHOTS was set (else screenshots go to the pictures folder)
    std::optional<std::time_t> clock_start; // VPC_CLOCK, as a local time
    std::string trace_path;                 // VPC_TRACE; empty: no trace
    bool mouse = true;                      // VPC_MOUSE=0: no mouse driver
    unsigned xms_kb = 15360;                // VPC_XMS_KB, at most 65535; 0: no XMS driver
    std::vector<uint32_t> xms_corrupt_offsets; // VPC_XMS_TEST_CORRUPT, a test hook
    // The folder each drive letter maps to: VPC_DRIVE_<L> (the environment's
    // over the file's), else for K $XDG_DATA_HOME/dalvent/k; empty for K when
    // there is no home to find it in.
    std::map<char, std::string> drives;
    bool default_drive_k = false; // K is the default folder, made on first use
    // The window and the speaker: VPC_SCALE=sharp|integer|fit, VPC_FULLSCREEN=0|1,
    // VPC_WINDOW_SCALE=1..8, VPC_SOUND=on|off, VPC_VOLUME=0..100.
    OutputOptions output;
    // VPC_ names of the environment that are no setting, each with the
    // nearest one that is: worth a word, not a refusal, since the
    // environment also holds other programs' variables.
    std::vector<std::string> warnings;

    // Reads the settings file and the environment. The first setting that
    // cannot be honoured (a bad value, a key script that cannot be read, a
    // folder that is not there, a wrong line of the file) is reported in
    // `error` as one line, in `language`, that names it, and from the file
    // its file and line.
    static Settings read(std::string& error, Language language = Language::english);

    // Folder that drive `letter` (either case) maps to; empty: unmapped.
    std::string drive_folder(char letter) const;
};

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path settings_file();
// The folder drive K maps to when no setting names one, $XDG_DATA_HOME/dalvent/k
// (~/.local/share/dalvent/k); empty when neither XDG_DATA_HOME nor HOME is set.
std::filesystem::path default_drive_k();

} // namespace pc
