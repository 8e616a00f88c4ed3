// Reading the VPC_ settings from the environment.
#include "pc/settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pc {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "YYYY-MM-DDTHH:MM:SS" as a local time.
std::optional<std::time_t> parse_clock(const std::string& text) {
    std::tm tm{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(text.size()))
        return std::nullopt;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    // Taken as a local time of the host; time()/ctime() answer in that same
    // frame, so what the program shows is what VPC_CLOCK says, whatever TZ is.
    return timegm(&tm);
}

// A whole number from lowest to highest, or nothing.
std::optional<int> number_in(const std::string& text, int lowest, int highest) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < lowest || n > highest) return std::nullopt;
    return n;
}

// The window's and the speaker's settings.
void read_output_settings(OutputOptions& out, std::string& error) {
    if (std::string scale = env("VPC_SCALE"); scale == "sharp")
        out.scaling = Scaling::sharp;
    else if (scale == "integer")
        out.scaling = Scaling::integer;
    else if (scale == "fit")
        out.scaling = Scaling::fit;
    else if (!scale.empty())
        error = "VPC_SCALE must be sharp, integer or fit, not '" + scale + "'";
    if (std::string full = env("VPC_FULLSCREEN"); full == "1" || full == "0")
        out.full_screen = full == "1";
    else if (!full.empty())
        error = "VPC_FULLSCREEN must be 0 or 1, not '" + full + "'";
    if (std::string size = env("VPC_WINDOW_SCALE"); !size.empty()) {
        if (auto n = number_in(size, 1, 8))
            out.window_scale = *n;
        else
            error = "VPC_WINDOW_SCALE must be a whole number from 1 to 8, not '" + size + "'";
    }
    if (std::string sound = env("VPC_SOUND"); sound == "on" || sound == "off")
        out.sound = sound == "on";
    else if (!sound.empty())
        error = "VPC_SOUND must be on or off, not '" + sound + "'";
    if (std::string volume = env("VPC_VOLUME"); !volume.empty()) {
        if (auto n = number_in(volume, 0, 100))
            out.volume_percent = *n;
        else
            error = "VPC_VOLUME must be a whole number from 0 to 100, not '" + volume + "'";
    }
}

} // namespace

Settings Settings::from_environment(std::string& error) {
    Settings s;
    std::string display = env("VPC_DISPLAY");
    if (display == "headless")
        s.headless = true;
    else if (!display.empty() && display != "window")
        error = "VPC_DISPLAY must be window or headless, not '" + display + "'";
    s.speed = s.headless ? Speed::instant : Speed::real;
    std::string speed = env("VPC_SPEED");
    if (speed == "instant")
        s.speed = Speed::instant;
    else if (speed == "real")
        s.speed = Speed::real;
    else if (!speed.empty())
        error = "VPC_SPEED must be real or instant, not '" + speed + "'";

    if (const char* keys = std::getenv("VPC_KEYS")) {
        std::string k = keys;
        if (!k.empty() && k[0] == '@') {
            std::ifstream in(k.substr(1), std::ios::binary);
            if (!in) {
                error = "cannot read the key script " + k.substr(1);
            } else {
                std::ostringstream text;
                text << in.rdbuf();
                s.keys = text.str();
            }
        } else {
            s.keys = k;
        }
    }
    if (std::string shots = env("VPC_SHOTS"); !shots.empty()) {
        s.shots_dir = shots;
        s.shots_dir_given = true;
    }
    if (std::string clock = env("VPC_CLOCK"); !clock.empty()) {
        s.clock_start = parse_clock(clock);
        if (!s.clock_start) error = "VPC_CLOCK must read YYYY-MM-DDTHH:MM:SS, not '" + clock + "'";
    }
    s.trace_path = env("VPC_TRACE");
    s.mouse = env("VPC_MOUSE") != "0";
    if (std::string xms = env("VPC_XMS_KB"); !xms.empty()) {
        char* end = nullptr;
        unsigned long kb = std::strtoul(xms.c_str(), &end, 10);
        if (*end != '\0' || kb > 65535)
            error = "VPC_XMS_KB must be a number of kilobytes from 0 to 65535, not '" + xms + "'";
        else
            s.xms_kb = static_cast<unsigned>(kb);
    }
    read_output_settings(s.output, error);
    return s;
}

std::string drive_folder(char letter) {
    char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    if (upper < 'A' || upper > 'Z') return "";
    std::string name = std::string("VPC_DRIVE_") + upper;
    if (std::string dir = env(name.c_str()); !dir.empty()) return dir;
    if (upper != 'K') return "";
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = env("HOME");
        if (home.empty()) return "";
        data = home + "/.local/share";
    }
    std::filesystem::path k = std::filesystem::path(data) / "dalvent" / "k";
    std::error_code ec;
    std::filesystem::create_directories(k / "files", ec);
    return ec ? "" : k.string();
}

} // namespace pc
