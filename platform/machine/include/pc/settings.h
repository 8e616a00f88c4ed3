// The VPC_ settings, read once from the environment.
#pragma once

#include "pc/output.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace pc {

enum class Speed { real, instant };

struct Settings {
    bool headless = false;           // VPC_DISPLAY=headless (default: window)
    Speed speed = Speed::real;       // VPC_SPEED; default instant when headless
    std::optional<std::string> keys; // VPC_KEYS, the contents of @file already read
    std::string shots_dir = ".";     // VPC_SHOTS
    bool shots_dir_given = false;    // VPC_SHOTS was set (else screenshots go to the pictures folder)
    std::optional<std::time_t> clock_start; // VPC_CLOCK, as a local time
    std::string trace_path;          // VPC_TRACE; empty: no trace
    bool mouse = true;               // VPC_MOUSE=0: no mouse driver
    unsigned xms_kb = 15360;         // VPC_XMS_KB, at most 65535; 0: no XMS driver
    // The window and the speaker: VPC_SCALE=sharp|integer|fit, VPC_FULLSCREEN=0|1,
    // VPC_WINDOW_SCALE=1..8, VPC_SOUND=on|off, VPC_VOLUME=0..100.
    OutputOptions output;

    // Reads the environment. A setting that cannot be used (an unreadable
    // @file, a malformed VPC_CLOCK) is reported in `error`.
    static Settings from_environment(std::string& error);
};

// Folder that drive `letter` maps to: VPC_DRIVE_<L>, or for K the default
// $XDG_DATA_HOME/dalvent/k (created with its files folder). Empty: unmapped.
std::string drive_folder(char letter);

} // namespace pc
