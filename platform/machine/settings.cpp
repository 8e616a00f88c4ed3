// Reading the VPC_ settings: the settings file first, then the environment,
// which wins. Each setting is checked here, at start, so that a program never
// runs on with a setting it cannot honour: the first one that cannot be is
// reported and the program does not start.
//
// To add a setting: a field in Settings and a row in the table below. The
// reader walks the table, and the names in it are the names the settings
// file knows; --help, the manual pages and the README list its rows.
#include "pc/settings.h"

#include "pc/keyscript.h"

#ifndef __EMSCRIPTEN__
#include <ini.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr std::string_view drive_prefix = "VPC_DRIVE_";
constexpr size_t max_settings_file_bytes = 64 * 1024;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string say(Language language, std::string english, std::string spanish) {
    return language == Language::spanish ? std::move(spanish) : std::move(english);
}

// The whole of a regular file, at most `most` bytes, opened without blocking
// so that a FIFO or a device is refused rather than waited on. Empty, with
// `why` set, when it cannot be had: "folder", "not regular", "too long" or
// "unreadable".
std::optional<std::string> read_regular_file(const std::string& path, size_t most, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = "unreadable";
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) != 0)
        why = "unreadable";
    else if (S_ISDIR(st.st_mode))
        why = "folder";
    else if (!S_ISREG(st.st_mode))
        why = "not regular";
    else {
        // One byte past the bound, so that a file that grows meanwhile stops too.
        std::string bytes(most + 1, '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "unreadable";
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        if (why.empty() && got > most) why = "too long";
        if (why.empty()) {
            bytes.resize(got);
            text = std::move(bytes);
        }
    }
    ::close(fd);
    return text;
}

// One setting's text and where it came from: "" for the environment,
// "FILE:LINE: " for a line of the settings file.
struct Value {
    std::string text;
    std::string origin;
};

// The settings file as inih reads it: NAME=VALUE lines with no section.
// inih reads through our line reader, which counts the lines, so that each
// setting knows its line. An indented line is a line of its own, as if it
// were not indented: the reader drops the indent before inih sees it, since
// inih would take it as more of the value before.
class SettingsFile {
public:
    struct Line {
        std::string value;
        int number = 0;
    };

    SettingsFile(const fs::path& path, std::string& error, Language language)
        : name_(path.string()), language_(language) {
        std::error_code ec;
        if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return;
        std::string why;
        auto text = read_regular_file(name_, max_settings_file_bytes, why);
        if (!text) {
            error = name_ + (why == "too long" ? say(language, ": the settings file is longer than ",
                                                     ": el fichero de ajustes pasa de ") +
                                                     std::to_string(max_settings_file_bytes) + " bytes"
                                               : say(language, ": the settings file cannot be read",
                                                     ": no se puede leer el fichero de ajustes"));
            return;
        }
        text_ = std::move(*text);
#ifdef __EMSCRIPTEN__
        const int first_bad = -1; // not reached: a page has no settings file
#else
        int first_bad = ini_parse_stream(&SettingsFile::next_line, this, &SettingsFile::take, this);
#endif
        if (first_bad > 0)
            note(first_bad, say(language, "not a NAME=VALUE line", "no es una línea NOMBRE=VALOR"));
        if (bad_line_)
            error = origin(bad_line_) + bad_message_;
        else if (first_bad < 0)
            error = name_ + say(language, ": the settings file cannot be read",
                                ": no se puede leer el fichero de ajustes");
    }

    // The line that sets `name`, if one does.
    const Line* find(const std::string& name) const {
        auto it = lines_.find(name);
        return it == lines_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Line>& lines() const { return lines_; }
    std::string origin(int line) const { return name_ + ":" + std::to_string(line) + ": "; }

private:
    // A wrong line: the first one in the file is the one reported.
    void note(int line, std::string message) {
        if (!bad_line_ || line < bad_line_) {
            bad_line_ = line;
            bad_message_ = std::move(message);
        }
    }

    // A [section] with no setting under it is still refused, on its own line;
    // one with settings is refused on the first of them, by take().
    void end_section() {
        if (open_section_)
            note(open_section_, say(language_, "a [section] line: the file has no sections",
                                    "una línea [sección]: el fichero no tiene secciones"));
        open_section_ = 0;
    }

    // inih's fgets: the next line, or null at the end. A line longer than
    // inih's buffer is noted and handed on blank, so inih never splits it;
    // one with a NUL in it is handed on as a line inih refuses.
    static char* next_line(char* buffer, int size, void* self) {
        auto& f = *static_cast<SettingsFile*>(self);
        if (f.at_ >= f.text_.size() || size < 2) {
            f.end_section();
            return nullptr;
        }
        size_t end = f.text_.find('\n', f.at_);
        end = end == std::string::npos ? f.text_.size() : end + 1;
        size_t from = f.text_.find_first_not_of(" \t", f.at_);
        from = std::min(from, end);
        size_t length = end - from;
        ++f.line_;
        if (length > size_t(size) - 1) {
            f.note(f.line_,
                   say(f.language_, "a line longer than ", "una línea de más de ") +
                       std::to_string(size - 2) + // and its line end
                       say(f.language_,
                           " characters (a long key script goes in a file of its own: VPC_KEYS=@FILE)",
                           " caracteres (un guion de teclas largo va en un fichero propio: "
                           "VPC_KEYS=@FICHERO)"));
            std::strcpy(buffer, "\n");
        } else if (std::memchr(f.text_.data() + from, '\0', length)) {
            std::strcpy(buffer, "?\n"); // a NUL would end the line early: no NAME=VALUE line
        } else {
            std::memcpy(buffer, f.text_.data() + from, length);
            buffer[length] = '\0';
            if (buffer[0] == '[') {
                f.end_section();
                f.open_section_ = f.line_;
            }
        }
        f.at_ = end;
        return buffer;
    }

    // inih's handler, right after the line is read: one NAME=VALUE. Zero marks
    // the line bad.
    static int take(void* self, const char* section, const char* name, const char* value) {
        auto& f = *static_cast<SettingsFile*>(self);
        auto refuse = [&](std::string message) {
            f.note(f.line_, std::move(message));
            return 0;
        };
        if (*section) {
            f.open_section_ = 0;
            return refuse(
                std::string(name) + say(f.language_, " stands under [", " está bajo [") + section +
                say(f.language_, "]: the file has no sections", "]: el fichero no tiene secciones"));
        }
        auto [it, added] = f.lines_.try_emplace(name, Line{value, f.line_});
        if (!added)
            return refuse(
                std::string(name) +
                say(f.language_, " is set again (first on line ", " se da otra vez (antes en la línea ") +
                std::to_string(it->second.number) + ")");
        return 1;
    }

    std::string name_, text_;
    Language language_;
    size_t at_ = 0;
    int line_ = 0;
    int open_section_ = 0; // the line of a [section] no setting has followed yet
    int bad_line_ = 0;     // first wrong line, and why
    std::string bad_message_;
    std::map<std::string, Line> lines_;
};

bool is_drive_name(std::string_view name) { return name.starts_with(drive_prefix); }
bool is_family(const SettingRow& row) { return std::string_view(row.name).ends_with("<L>"); }

// Whether `name` is one of the table's settings.
bool known(std::string_view name) {
    if (is_drive_name(name)) return true;
    for (const SettingRow& row : settings_table())
        if (name == row.name) return true;
    return false;
}

// How many single-character edits turn `a` into `b`.
size_t distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The setting whose name is nearest to `name`.
std::string nearest(std::string_view name) {
    std::string best;
    size_t best_distance = SIZE_MAX;
    for (const SettingRow& row : settings_table()) {
        std::string candidate = is_family(row) ? std::string(drive_prefix) + "K" : row.name;
        size_t d = distance(name, candidate);
        if (d < best_distance) best_distance = d, best = candidate;
    }
    return best;
}

// Where the settings come from, in the order they win, and the first
// setting refused.
class Source {
public:
    Source(std::string& error, Language language) : error_(error), file_(settings_file(), error, language) {}

    // The value of `name`: the environment's when it is set there (even
    // empty), else the settings file's.
    std::optional<Value> get(const std::string& name) const {
        const SettingsFile::Line* line = file_.find(name);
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
    std::map<std::string, Value> drives() const {
        std::map<std::string, Value> found;
        for (const auto& [name, line] : file_.lines())
            if (is_drive_name(name)) found[name] = Value{line.value, file_.origin(line.number)};
        for (char** e = environ; *e; ++e) {
            std::string_view entry = *e;
            size_t equals = entry.find('=');
            if (!is_drive_name(entry) || equals == std::string_view::npos) continue;
            found[std::string(entry.substr(0, equals))] = Value{std::string(entry.substr(equals + 1)), ""};
        }
        return found;
    }

    // A line of the file that names no setting.
    void refuse_unknown_lines(Language language) {
        for (const auto& [name, line] : file_.lines())
            if (!known(name))
                refuse({line.value, file_.origin(line.number)},
                       say(language, "no setting is named ", "ningún ajuste se llama ") + name);
    }

private:
    std::string& error_;
    SettingsFile file_;
};

// The VPC_ names of the environment that are no setting.
std::vector<std::string> unknown_in_environment(Language language) {
    std::vector<std::string> warnings;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        std::string name(entry.substr(0, entry.find('=')));
        // VPC_CONSOLE_BOX (pc::console_box_env) is no setting but the word the
        // command interpreter leaves a program it runs in its console box.
        if (!name.starts_with("VPC_") || known(name) || name == "VPC_CONSOLE_BOX") continue;
        warnings.push_back(say(language, "the environment's " + name + " is no setting; did you mean ",
                               "el ajuste " + name + " del entorno no existe; ¿quería decir ") +
                           nearest(name) + "?");
    }
    return warnings;
}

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
    if (text.empty() || text.size() > 5) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < lowest || n > highest) return std::nullopt;
    return n;
}

// The words of a word setting, in order.
std::vector<std::string_view> words_of(const SettingRow& row) {
    std::vector<std::string_view> words;
    std::string_view all = row.values;
    for (size_t from = 0; from <= all.size();) {
        size_t bar = std::min(all.find('|', from), all.size());
        words.push_back(all.substr(from, bar - from));
        from = bar + 1;
    }
    return words;
}

// Why a value does not fit its row's kind; empty when it does.
std::string misfit(const SettingRow& row, const std::string& text, Language language) {
    const std::string name = row.name;
    if (row.kind == SettingRow::Kind::word) {
        auto words = words_of(row);
        if (std::find(words.begin(), words.end(), text) != words.end()) return "";
        std::string listed;
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0) listed += i + 1 == words.size() ? say(language, " or ", " o ") : ", ";
            listed += words[i];
        }
        return name + say(language, " must be ", " debe ser ") + listed + say(language, ", not '", ", no '") +
               text + "'";
    }
    if (row.kind == SettingRow::Kind::number && !number_in(text, row.lowest, row.highest))
        return name + say(language, " must be a whole number from ", " debe ser un número entero de ") +
               std::to_string(row.lowest) + say(language, " to ", " a ") + std::to_string(row.highest) +
               say(language, ", not '", ", no '") + text + "'";
    return "";
}

bool writable_folder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

using Kind = SettingRow::Kind;

// The settings. Every take() below gets a value its kind already accepts.
const std::array rows = {
    SettingRow{"VPC_DISPLAY",
               Kind::word,
               "window|headless",
               0,
               0,
               {"`window` (SDL2) or `headless` (memory only)", "`window` (SDL2) o `headless` (sólo memoria)"},
               {"`window`", "`window`"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.headless = v == "headless";
                   s.speed = s.headless ? Speed::instant : Speed::real;
                   return std::string();
               }},
    SettingRow{"VPC_SPEED",
               Kind::word,
               "real|instant",
               0,
               0,
               {"`real`, or `instant`: waits run on a virtual clock without sleeping",
                "`real`, o `instant`: las esperas corren en un reloj virtual, sin dormir"},
               {"`instant` when headless, else `real`", "`instant` sin ventana, si no `real`"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.speed = v == "real" ? Speed::real : Speed::instant;
                   return std::string();
               }},
    SettingRow{"VPC_KEYS",
               Kind::text,
               "",
               0,
               0,
               {"the keyboard as a script, inline or `@file` (below)",
                "el teclado como guion, en la línea o `@fichero`"},
               {"the real keyboard", "el teclado de verdad"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language language) {
                   if (!v.starts_with('@')) {
                       s.keys = v;
                       return std::string();
                   }
                   const std::string path = v.substr(1);
                   std::string why;
                   s.keys = read_regular_file(path, max_key_script_bytes, why);
                   if (s.keys) return std::string();
                   return "VPC_KEYS: " + say(language, "the key script ", "el guion de teclas ") + path +
                          " " +
                          (why == "folder"     ? say(language, "is a folder", "es una carpeta")
                           : why == "too long" ? say(language, "is longer than ", "pasa de ") +
                                                     std::to_string(max_key_script_bytes) + " bytes"
                                               : say(language, "cannot be read", "no se puede leer"));
               },
               true},
    SettingRow{"VPC_SHOTS",
               Kind::text,
               "",
               0,
               0,
               {"folder for snapshots (`NAME.png`, 8-bit indexed)",
                "carpeta de las instantáneas (`NOMBRE.png`, indexadas de 8 bits)"},
               {"current folder", "la carpeta actual"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language language) {
                   s.shots_dir = v;
                   s.shots_dir_given = true;
                   if (writable_folder(v)) return std::string();
                   return say(language, "VPC_SHOTS must name a folder that exists and can be written, not '",
                              "VPC_SHOTS debe nombrar una carpeta que exista y se pueda escribir, no '") +
                          v + "'";
               }},
    SettingRow{"VPC_CLOCK",
               Kind::text,
               "",
               0,
               0,
               {"`YYYY-MM-DDTHH:MM:SS`: the wall clock starts at this time",
                "`AAAA-MM-DDTHH:MM:SS`: el reloj empieza a esta hora"},
               {"the host's clock", "el reloj del sistema"},
               clock,
               [](Settings& s, const std::string&, const std::string& v, Language language) {
                   s.clock_start = parse_clock(v);
                   if (s.clock_start) return std::string();
                   return say(language, "VPC_CLOCK must be a date and time YYYY-MM-DDTHH:MM:SS, not '",
                              "VPC_CLOCK debe ser una fecha y hora AAAA-MM-DDTHH:MM:SS, no '") +
                          v + "'";
               }},
    SettingRow{"VPC_DRIVE_<L>",
               Kind::text,
               "",
               0,
               0,
               {"folder that drive letter L maps to", "carpeta a la que corresponde la unidad L"},
               {"K: `~/.local/share/dalvent/k`", "K: `~/.local/share/dalvent/k`"},
               drive,
               [](Settings& s, const std::string& name, const std::string& v, Language language) {
                   char letter = name.size() == drive_prefix.size() + 1 ? name.back() : '\0';
                   if (letter < 'A' || letter > 'Z')
                       return name + say(language, " names no drive: the setting for drive K is VPC_DRIVE_K",
                                         " no nombra ninguna unidad: el de la unidad K es VPC_DRIVE_K");
                   s.drives[letter] = v;
                   std::error_code ec;
                   if (v.empty() || fs::is_directory(v, ec)) return std::string();
                   return name +
                          say(language, " must name a folder that exists, not '",
                              " debe nombrar una carpeta que exista, no '") +
                          v + "'";
               },
               true},
    // Last, since the check leaves an empty trace file behind: only when
    // everything else could be honoured.
    SettingRow{"VPC_TRACE",
               Kind::text,
               "",
               0,
               0,
               {"file that gets one line per event: `sound HZ`, `nosound`, `delay MS`, `mode NAME`, "
                "`system COMMAND -> STATUS`, `exit STATUS`",
                "fichero que recibe una línea por suceso: `sound HZ`, `nosound`, `delay MS`, `mode NOMBRE`, "
                "`system ORDEN -> ESTADO`, `exit ESTADO`"},
               {"none", "ninguno"},
               every_pc,
               [](Settings& s, const std::string&, const std::string& v, Language language) {
                   s.trace_path = v;
                   int fd = ::open(v.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
                   if (fd >= 0) {
                       ::close(fd);
                       return std::string();
                   }
                   return "VPC_TRACE: " + v +
                          say(language, " cannot be opened for writing (",
                              " no se puede abrir para escribir (") +
                          std::strerror(errno) + ")";
               },
               false,
               true},
    SettingRow{"VPC_MOUSE",
               Kind::word,
               "0|1",
               0,
               0,
               {"`0`: no mouse driver installed", "`0`: sin controlador de ratón"},
               {"`1`", "`1`"},
               mouse,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.mouse = v == "1";
                   return std::string();
               }},
    SettingRow{"VPC_XMS_KB",
               Kind::number,
               "",
               0,
               65535,
               {"extended memory of the XMS driver in KB (0 to 65535; 0: no driver)",
                "memoria extendida del controlador XMS en KB (de 0 a 65535; 0: sin controlador)"},
               {"`15360`", "`15360`"},
               xms,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.xms_kb = unsigned(std::stoul(v));
                   return std::string();
               }},
    SettingRow{
        "VPC_SCALE",
        Kind::word,
        "sharp|integer|fit",
        0,
        0,
        {"how the picture fills the window or screen at 4:3: `sharp` (whole-factor enlargement, then "
         "smoothed the rest of the way: crisp pixels, every row the same height), `integer` (whole "
         "multiples of 640×480 only) or `fit` (largest, smoothed)",
         "cómo llena la imagen la ventana o la pantalla a 4:3: `sharp` (ampliada por números enteros y "
         "suavizada el resto: píxeles nítidos, todas las filas de igual altura), `integer` (sólo "
         "múltiplos enteros de 640×480) o `fit` (la mayor, suavizada)"},
        {"`sharp`", "`sharp`"},
        screen,
        [](Settings& s, const std::string&, const std::string& v, Language) {
            s.output.scaling = v == "sharp"     ? Scaling::sharp
                               : v == "integer" ? Scaling::integer
                                                : Scaling::fit;
            return std::string();
        }},
    SettingRow{"VPC_FULLSCREEN",
               Kind::word,
               "0|1",
               0,
               0,
               {"`1`: start in full screen", "`1`: empieza a pantalla completa"},
               {"`0`", "`0`"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.output.full_screen = v == "1";
                   return std::string();
               }},
    SettingRow{
        "VPC_WINDOW_SCALE",
        Kind::number,
        "",
        1,
        8,
        {"the window starts at 640×480 times this, 1 to 8; a window the screen's usable area cannot "
         "hold, frame and all, starts as large as fits",
         "la ventana empieza a 640×480 por este número, de 1 a 8; una ventana que no cabe, con su marco, "
         "en lo que el escritorio deja de la pantalla empieza tan grande como quepa"},
        {"2 when the screen has room, else 1", "2 si cabe en la pantalla, si no 1"},
        screen,
        [](Settings& s, const std::string&, const std::string& v, Language) {
            s.output.window_scale = std::stoi(v);
            return std::string();
        }},
    SettingRow{"VPC_SOUND",
               Kind::word,
               "on|off",
               0,
               0,
               {"`on` or `off`: the speaker", "`on` u `off`: el altavoz"},
               {"`on`", "`on`"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.output.sound = v == "on";
                   return std::string();
               }},
    SettingRow{"VPC_VOLUME",
               Kind::number,
               "",
               0,
               100,
               {"the speaker's loudness, 0 to 100", "el volumen del altavoz, de 0 a 100"},
               {"`50`", "`50`"},
               screen,
               [](Settings& s, const std::string&, const std::string& v, Language) {
                   s.output.volume_percent = std::stoi(v);
                   return std::string();
               }},
    SettingRow{
        "VPC_XMS_TEST_CORRUPT",
        Kind::text,
        "",
        0,
        0,
        {"for tests only: the XMS driver corrupts the bytes at these offsets (see "
         "[xms](xms/README.md))",
         "sólo para pruebas: el controlador XMS estropea los bytes de estas posiciones"},
        {"none", "ninguna"},
        tests,
        [](Settings& s, const std::string&, const std::string& v, Language language) {
            auto offsets = parse_offsets(v);
            if (!offsets)
                return say(language,
                           "VPC_XMS_TEST_CORRUPT must be block offsets, decimal and comma-separated, not '",
                           "VPC_XMS_TEST_CORRUPT debe ser posiciones del bloque, decimales y separadas por "
                           "comas, no '") +
                       v + "'";
            s.xms_corrupt_offsets = std::move(*offsets);
            return std::string();
        }},
};

// Takes one value of `row`, unless it is empty and means the default.
void take_value(Settings& s, Source& source, const SettingRow& row, const std::string& name, const Value& v,
                Language language) {
    if (v.text.empty() && !row.takes_empty) return;
    std::string why = misfit(row, v.text, language);
    if (why.empty()) why = row.take(s, name, v.text, language);
    if (!why.empty()) source.refuse(v, why);
}

void take_row(Settings& s, Source& source, const SettingRow& row, Language language) {
    if (is_family(row)) {
        for (const auto& [name, v] : source.drives()) take_value(s, source, row, name, v, language);
    } else if (auto v = source.get(row.name)) {
        take_value(s, source, row, row.name, *v, language);
    }
}

} // namespace

std::span<const SettingRow> settings_table() { return rows; }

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

Settings Settings::read(std::string& error, Language language) {
    Settings s;
    Source source(error, language);
    if (source.refused()) return s;
    for (const SettingRow& row : rows)
        if (!row.last) take_row(s, source, row, language);
    source.refuse_unknown_lines(language);
    for (const SettingRow& row : rows)
        if (row.last && !source.refused()) take_row(s, source, row, language);
    // Drive K, when no setting maps it: the user's data folder.
    if (s.drives['K'].empty()) {
        s.drives['K'] = pc::default_drive_k().string();
        s.default_drive_k = !s.drives['K'].empty();
    }
    std::erase_if(s.drives, [](const auto& drive) { return drive.second.empty(); });
    s.warnings = unknown_in_environment(language);
    return s;
}

std::string Settings::drive_folder(char letter) const {
    char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    auto it = drives.find(upper);
    return it == drives.end() ? "" : it->second;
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

namespace {
Language language_now = Language::english;
} // namespace

Language program_language() { return language_now; }
void set_program_language(Language language) { language_now = language; }

} // namespace pc
