// Reading the VPC_ settings: the settings file first, then the environment,
// which wins. Each setting is checked here, at start, so that a program never
// runs on with a setting it cannot honour: the first one that cannot be is
// reported and the program does not start.
//
// To add a setting: a field in Settings, and in Settings::read a lookup of
// its name through `source.get(...)` and `source.refuse(...)` for a value it
// cannot take. A name read that way is also a name the settings file knows.
#include "pc/settings.h"

#include "pc/keyscript.h"

#ifndef __EMSCRIPTEN__
#include <ini.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr std::string_view drive_prefix = "VPC_DRIVE_";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One setting's text and where it came from: "" for the environment,
// "FILE:LINE: " for a line of the settings file.
struct Value {
    std::string text;
    std::string origin;
};

// The settings file as inih reads it: NAME=VALUE lines with no section.
// inih reads through our line reader, which counts the lines, so that each
// setting knows its line.
class SettingsFile {
public:
    struct Line {
        std::string value;
        int number = 0;
        bool used = false; // asked for by Settings::read
    };

    SettingsFile(const fs::path& path, std::string& error) : name_(path.string()) {
        std::error_code ec;
        if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return;
        std::ifstream in(path, std::ios::binary);
        if (!in || fs::is_directory(path, ec)) {
            error = name_ + ": the settings file cannot be read";
            return;
        }
        text_.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) {
            error = name_ + ": the settings file cannot be read";
            return;
        }
#ifdef __EMSCRIPTEN__
        const int first_bad = -1; // not reached: a page has no settings file
#else
        int first_bad = ini_parse_stream(&SettingsFile::next_line, this, &SettingsFile::take, this);
#endif
        if (too_long_ && (first_bad <= 0 || too_long_ < first_bad))
            error = origin(too_long_) + "a line longer than " + std::to_string(longest_) +
                    " characters (a long key script goes in a file of its own: VPC_KEYS=@FILE)";
        else if (first_bad > 0)
            error = origin(first_bad) + (first_bad == bad_line_ ? bad_message_ : "not a NAME=VALUE line");
        else if (first_bad < 0)
            error = name_ + ": the settings file cannot be read";
    }

    // The line that sets `name`, if one does.
    Line* find(const std::string& name) {
        auto it = lines_.find(name);
        return it == lines_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Line>& lines() { return lines_; }
    std::string origin(int line) const { return name_ + ":" + std::to_string(line) + ": "; }

private:
    // inih's fgets: the next line, or null at the end. A line longer than
    // inih's buffer is noted and handed on blank, so inih never splits it;
    // one with a NUL in it is handed on as a line inih refuses.
    static char* next_line(char* buffer, int size, void* self) {
        auto& f = *static_cast<SettingsFile*>(self);
        if (f.at_ >= f.text_.size() || size < 2) return nullptr;
        size_t end = f.text_.find('\n', f.at_);
        end = end == std::string::npos ? f.text_.size() : end + 1;
        size_t length = end - f.at_;
        ++f.line_;
        if (length > size_t(size) - 1) {
            if (!f.too_long_) {
                f.too_long_ = f.line_;
                f.longest_ = size - 2; // and its line end
            }
            std::strcpy(buffer, "\n");
        } else if (std::memchr(f.text_.data() + f.at_, '\0', length)) {
            std::strcpy(buffer, "?\n"); // a NUL would end the line early: no NAME=VALUE line
        } else {
            std::memcpy(buffer, f.text_.data() + f.at_, length);
            buffer[length] = '\0';
        }
        f.at_ = end;
        return buffer;
    }

    // inih's handler, right after the line is read: one NAME=VALUE. Zero marks
    // the line bad.
    static int take(void* self, const char* section, const char* name, const char* value) {
        auto& f = *static_cast<SettingsFile*>(self);
        auto refuse = [&](std::string message) {
            if (!f.bad_line_) {
                f.bad_line_ = f.line_;
                f.bad_message_ = std::move(message);
            }
            return 0;
        };
        if (*section)
            return refuse(std::string(name) + " stands under [" + section + "]: the file has no sections");
        auto [it, added] = f.lines_.try_emplace(name, Line{value, f.line_});
        if (!added)
            return refuse(std::string(name) + " is set again (first on line " +
                          std::to_string(it->second.number) +
                          "; a line that starts with a space continues the one before)");
        return 1;
    }

    std::string name_, text_;
    size_t at_ = 0;
    int line_ = 0;
    int too_long_ = 0, longest_ = 0; // first line too long for inih, and the most it takes
    int bad_line_ = 0;               // first line take() refused, and why
    std::string bad_message_;
    std::map<std::string, Line> lines_;
};

// Where the settings come from, in the order they win, and the first
// setting refused.
class Source {
public:
    explicit Source(std::string& error) : error_(error), file_(settings_file(), error) {}

    // The value of `name`: the environment's when it is set there (even
    // empty), else the settings file's.
    std::optional<Value> get(const std::string& name) {
        SettingsFile::Line* line = file_.find(name);
        if (line) line->used = true;
        if (const char* v = std::getenv(name.c_str())) return Value{v, ""};
        if (line) return Value{line->value, file_.origin(line->number)};
        return std::nullopt;
    }

    // Reports a value that cannot be honoured. The first one counts.
    void refuse(const Value& value, const std::string& message) {
        if (error_.empty()) error_ = value.origin + message;
    }
    bool refused() const { return !error_.empty(); }

    // The VPC_DRIVE_<L> settings of both places, the environment's winning.
    std::map<std::string, Value> drives() {
        std::map<std::string, Value> found;
        for (auto& [name, line] : file_.lines())
            if (name.starts_with(drive_prefix)) {
                line.used = true;
                found[name] = Value{line.value, file_.origin(line.number)};
            }
        for (char** e = environ; *e; ++e) {
            std::string_view entry = *e;
            size_t equals = entry.find('=');
            if (!entry.starts_with(drive_prefix) || equals == std::string_view::npos) continue;
            found[std::string(entry.substr(0, equals))] = Value{std::string(entry.substr(equals + 1)), ""};
        }
        return found;
    }

    // A line of the file that names no setting.
    void refuse_unknown_lines() {
        for (auto& [name, line] : file_.lines())
            if (!line.used) refuse({line.value, file_.origin(line.number)}, "no setting is named " + name);
    }

private:
    std::string& error_;
    SettingsFile file_;
};

// "YYYY-MM-DDTHH:MM:SS", every field its digits, as a date of the calendar.
std::optional<std::time_t> parse_clock(const std::string& text) {
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != shape.size()) return std::nullopt;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != shape[i]) return std::nullopt;
    auto field = [&](size_t at, size_t digits) { return std::stoi(text.substr(at, digits)); };
    std::tm tm{};
    int year = field(0, 4), month = field(5, 2);
    tm.tm_mday = field(8, 2);
    tm.tm_hour = field(11, 2);
    tm.tm_min = field(14, 2);
    tm.tm_sec = field(17, 2);
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int month_days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || tm.tm_mday < 1 || tm.tm_mday > month_days[month - 1] ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_isdst = -1;
    // Taken as a local time of the host; time()/ctime() answer in that same
    // frame, so what the program shows is what VPC_CLOCK says, whatever TZ is.
    return timegm(&tm);
}

// The contents of a key script file, at most max_key_script_bytes; or why not.
std::optional<std::string> read_key_script(const std::string& path, std::string& why) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = "is a folder";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    // Read one byte past the bound, so that an endless file (a device) stops too.
    std::string text(max_key_script_bytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    text.resize(size_t(in.gcount()));
    if (text.size() > max_key_script_bytes) {
        why = "is longer than " + std::to_string(max_key_script_bytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

// Decimal offsets, comma-separated.
std::optional<std::vector<uint32_t>> parse_offsets(const std::string& list) {
    std::vector<uint32_t> offsets;
    for (size_t from = 0; from <= list.size();) {
        size_t comma = std::min(list.find(',', from), list.size());
        std::string item = list.substr(from, comma - from);
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 10)
            return std::nullopt;
        unsigned long long value = std::stoull(item);
        if (value > UINT32_MAX) return std::nullopt;
        offsets.push_back(uint32_t(value));
        from = comma + 1;
    }
    return offsets;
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

// A setting that is one of a few words, each standing for a value: `out`
// takes the value of the word given, and any other is refused with the words
// listed ("sharp, integer or fit"). Not set, or empty: `out` is left alone.
template <class T>
void read_word(Source& source, const std::string& name,
               std::initializer_list<std::pair<const char*, T>> words, T& out) {
    auto v = source.get(name);
    if (!v || v->text.empty()) return;
    std::string listed;
    size_t i = 0;
    for (const auto& [word, value] : words) {
        if (v->text == word) {
            out = value;
            return;
        }
        if (i++ > 0) listed += i == words.size() ? " or " : ", ";
        listed += word;
    }
    source.refuse(*v, name + " must be " + listed + ", not '" + v->text + "'");
}

// A whole-number setting from lowest to highest; not set, or empty: `out` is
// left alone.
void read_number(Source& source, const std::string& name, int lowest, int highest, int& out) {
    auto v = source.get(name);
    if (!v || v->text.empty()) return;
    if (auto n = number_in(v->text, lowest, highest))
        out = *n;
    else
        source.refuse(*v, name + " must be a whole number from " + std::to_string(lowest) + " to " +
                              std::to_string(highest) + ", not '" + v->text + "'");
}

// The window's and the speaker's settings.
void read_output_settings(Source& source, OutputOptions& out) {
    read_word(source, "VPC_SCALE",
              {{"sharp", Scaling::sharp}, {"integer", Scaling::integer}, {"fit", Scaling::fit}}, out.scaling);
    read_word(source, "VPC_FULLSCREEN", {{"0", false}, {"1", true}}, out.full_screen);
    read_number(source, "VPC_WINDOW_SCALE", 1, 8, out.window_scale);
    read_word(source, "VPC_SOUND", {{"on", true}, {"off", false}}, out.sound);
    read_number(source, "VPC_VOLUME", 0, 100, out.volume_percent);
}

bool writable_folder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

} // namespace

fs::path settings_file() {
#ifdef __EMSCRIPTEN__
    return {}; // a page's settings come from its address alone
#endif
    fs::path config = env("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = env("HOME");
        if (home.empty()) return {};
        config = fs::path(home) / ".config";
    }
    return config / "dalvent" / "dalvent.conf";
}

Settings Settings::read(std::string& error) {
    Settings s;
    Source source(error);
    if (source.refused()) return s;

    read_word(source, "VPC_DISPLAY", {{"window", false}, {"headless", true}}, s.headless);
    s.speed = s.headless ? Speed::instant : Speed::real;
    read_word(source, "VPC_SPEED", {{"real", Speed::real}, {"instant", Speed::instant}}, s.speed);
    if (auto v = source.get("VPC_KEYS")) {
        if (v->text.starts_with('@')) {
            std::string why;
            s.keys = read_key_script(v->text.substr(1), why);
            if (!s.keys) source.refuse(*v, "VPC_KEYS: the key script " + v->text.substr(1) + " " + why);
        } else {
            s.keys = v->text;
        }
    }
    if (auto v = source.get("VPC_SHOTS"); v && !v->text.empty()) {
        s.shots_dir = v->text;
        s.shots_dir_given = true;
        if (!writable_folder(v->text))
            source.refuse(*v, "VPC_SHOTS must name a folder that exists and can be written, not '" + v->text +
                                  "'");
    }
    if (auto v = source.get("VPC_CLOCK"); v && !v->text.empty()) {
        s.clock_start = parse_clock(v->text);
        if (!s.clock_start)
            source.refuse(*v, "VPC_CLOCK must be a date and time YYYY-MM-DDTHH:MM:SS, not '" + v->text + "'");
    }
    read_word(source, "VPC_MOUSE", {{"0", false}, {"1", true}}, s.mouse);
    if (auto v = source.get("VPC_XMS_KB"); v && !v->text.empty()) {
        bool digits = v->text.size() <= 5 && v->text.find_first_not_of("0123456789") == std::string::npos;
        unsigned long kb = digits ? std::stoul(v->text) : 0;
        if (!digits || kb > 65535)
            source.refuse(*v,
                          "VPC_XMS_KB must be a number of kilobytes from 0 to 65535, not '" + v->text + "'");
        else
            s.xms_kb = static_cast<unsigned>(kb);
    }
    if (auto v = source.get("VPC_XMS_TEST_CORRUPT"); v && !v->text.empty()) {
        auto offsets = parse_offsets(v->text);
        if (offsets)
            s.xms_corrupt_offsets = std::move(*offsets);
        else
            source.refuse(*v,
                          "VPC_XMS_TEST_CORRUPT must be block offsets, decimal and comma-separated, not '" +
                              v->text + "'");
    }
    read_output_settings(source, s.output);
    for (const auto& [name, v] : source.drives()) {
        char letter = name.size() == drive_prefix.size() + 1 ? name.back() : '\0';
        if (letter < 'A' || letter > 'Z') {
            source.refuse(v, name + " names no drive: the setting for drive K is VPC_DRIVE_K");
            continue;
        }
        std::error_code ec;
        if (!v.origin.empty()) s.file_drives[letter] = v.text;
        if (!v.text.empty() && !fs::is_directory(v.text, ec))
            source.refuse(v, name + " must name a folder that exists, not '" + v.text + "'");
    }
    std::optional<Value> trace = source.get("VPC_TRACE");
    source.refuse_unknown_lines();

    // Last, since the check leaves an empty trace file behind: only when
    // everything else could be honoured.
    if (auto& v = trace; v && !v->text.empty() && !source.refused()) {
        s.trace_path = v->text;
        int fd = ::open(v->text.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            source.refuse(*v, "VPC_TRACE: " + v->text + " cannot be opened for writing (" +
                                  std::strerror(errno) + ")");
        else
            ::close(fd);
    }
    return s;
}

std::string Settings::drive_folder(char letter) const {
    char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    if (upper < 'A' || upper > 'Z') return "";
    std::string name = std::string(drive_prefix) + upper;
    if (const char* dir = std::getenv(name.c_str())) {
        if (*dir) return dir;
    } else if (auto it = file_drives.find(upper); it != file_drives.end() && !it->second.empty()) {
        return it->second;
    }
    if (upper != 'K') return "";
    fs::path k = default_drive_k();
    if (k.empty()) return "";
    std::error_code ec;
    fs::create_directories(k / "files", ec);
    return ec ? "" : k.string();
}

fs::path default_drive_k() {
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = env("HOME");
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    return fs::path(data) / "dalvent" / "k";
}

} // namespace pc
