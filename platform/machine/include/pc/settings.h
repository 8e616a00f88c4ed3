// The VPC_ settings, read once at start from the settings file and the
// environment; the environment wins.
//
// The settings file is $XDG_CONFIG_HOME/dalvent/dalvent.conf (by default
// ~/.config/dalvent/dalvent.conf): NAME=VALUE lines with the same names as
// the environment, # or ; comment lines, blank lines. Start at Settings::read().
#pragma once

#include "pc/output.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pc {

enum class Speed { real, instant };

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
    std::map<char, std::string> file_drives;   // VPC_DRIVE_<L> lines of the settings file
    // The window and the speaker: VPC_SCALE=sharp|integer|fit, VPC_FULLSCREEN=0|1,
    // VPC_WINDOW_SCALE=1..8, VPC_SOUND=on|off, VPC_VOLUME=0..100.
    OutputOptions output;

    // Reads the settings file and the environment. The first setting that
    // cannot be honoured (a bad value, a key script that cannot be read, a
    // folder that is not there, a wrong line of the file) is reported in
    // `error` as one line that names it, and from the file its file and line.
    static Settings read(std::string& error);

    // Folder that drive `letter` maps to: VPC_DRIVE_<L> of the environment,
    // looked at on each call so that a test may move a drive; else the
    // settings file's; for K by default $XDG_DATA_HOME/dalvent/k (created
    // with its files folder). Empty: unmapped.
    std::string drive_folder(char letter) const;
};

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path settings_file();
// The folder drive K maps to when no setting names one, $XDG_DATA_HOME/dalvent/k
// (~/.local/share/dalvent/k); empty when neither XDG_DATA_HOME nor HOME is set.
std::filesystem::path default_drive_k();

} // namespace pc
