// --help, --version and the refusal of unknown arguments, for every program.
// Nothing here touches a file but standard output and error: the one look at
// the disk is whether the suite's documents are installed beside the program.
// Every program passes through here first, so here too its standard streams
// are kept in order, and its output checked at exit (watch_standard_streams).
#include "pc/arguments.h"

#include "suite_version.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {
namespace {

bool help_or_version(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0;
}

// Installed, a program lives in P/bin and the documents in P/share/doc/<suite>.
std::string installed_document(const char* name) {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    fs::path document = program.parent_path().parent_path() / "share" / "doc" / SUITE_NAME / name;
    return fs::is_regular_file(document, ec) ? document.string() : "";
}

// A table text as plain text: `code` marks and link targets dropped.
std::string plain(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') continue;
        if (text[i] == ']' && i + 1 < text.size() && text[i + 1] == '(') {
            i = text.find(')', i);
            if (i == std::string_view::npos) break;
            continue;
        }
        if (text[i] != '[') out += text[i];
    }
    return out;
}

// Terminal columns a UTF-8 text takes.
size_t columns(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// "  NAME  text" items, the texts lined up after the widest name and
// folded at 79 columns.
void print_items(const std::vector<std::pair<std::string, std::string>>& items) {
    size_t width = 0;
    for (const auto& [name, text] : items) width = std::max(width, columns(name));
    const size_t indent = 2 + width + 2, right = 79;
    for (const auto& [name, text] : items) {
        std::string line = "  " + name + std::string(width - columns(name) + 2, ' ');
        size_t at = indent;
        size_t from = 0;
        while (from < text.size()) {
            size_t end = text.find(' ', from);
            if (end == std::string::npos) end = text.size();
            std::string_view word(text.data() + from, end - from);
            if (at > indent && at + 1 + columns(word) > right) {
                line += "\n" + std::string(indent, ' ');
                at = indent;
            } else if (at > indent) {
                line += ' ';
                ++at;
            }
            line += word;
            at += columns(word);
            from = end + 1;
        }
        std::printf("%s\n", line.c_str());
    }
}

constexpr std::array<HostKey, 5> window_keys = {{
    {{"Alt+Enter", "Alt+Intro"}, {"full screen or window", "pantalla completa o ventana"}},
    {{"Pause", "Pausa"},
     {"stops the program until the next key", "detiene el programa hasta la tecla siguiente"}},
    {{"Print Screen", "Impr Pant"},
     {"saves the picture in VPC_SHOTS, or else in the pictures folder",
      "guarda la imagen en VPC_SHOTS, o si no en la carpeta de imágenes"}},
    {{"Ctrl+F5", "Ctrl+F5"},
     {"the same, where the desktop keeps Print Screen", "lo mismo, si el escritorio se queda Impr Pant"}},
    {{"Ctrl+F8", "Ctrl+F8"}, {"mutes and unmutes the speaker", "silencia el altavoz y lo vuelve a encender"}},
}};

// Where drive K lives, for the programs that keep files there: the last
// items of their files.
void print_drive_k(const About& about) {
    if (!(about.settings & drive)) return;
    const Language language = about.language;
    print_items({{language == Language::spanish ? "Unidad K" : "Drive K",
                  language == Language::spanish
                      ? "la carpeta de VPC_DRIVE_K, o si no $XDG_DATA_HOME/dalvent/k "
                        "(~/.local/share/dalvent/k), creada con su carpeta files al usarla"
                      : "the folder of VPC_DRIVE_K, or else $XDG_DATA_HOME/dalvent/k "
                        "(~/.local/share/dalvent/k), made with its files folder on first use"}});
}

// The VPC_ settings a program reads, and the two places they come from; then
// the window's own keys, for a program with a picture.
void print_settings(const About& about) {
    if (!about.settings) return;
    const bool spanish = about.language == Language::spanish;
    std::printf(spanish ? "\nAjustes:\n" : "\nSettings:\n");
    std::printf(spanish ? "  Cada uno se lee del entorno o, si no está en él, del fichero de ajustes\n"
                          "  $XDG_CONFIG_HOME/%s/%s.conf (~/.config/%s/%s.conf),\n"
                          "  en una línea NOMBRE=VALOR.\n\n"
                        : "  Each is read from the environment or, when it is not set there, from the\n"
                          "  settings file $XDG_CONFIG_HOME/%s/%s.conf\n"
                          "  (~/.config/%s/%s.conf), as a NAME=VALUE line.\n\n",
                SUITE_NAME, SUITE_NAME, SUITE_NAME, SUITE_NAME);
    std::vector<std::pair<std::string, std::string>> items;
    for (const SettingRow& row : settings_table())
        if (row.readers & about.settings)
            items.emplace_back(row.name, plain(row.meaning.in(about.language)) +
                                             (spanish ? "; por omisión: " : "; default: ") +
                                             plain(row.fallback.in(about.language)));
    print_items(items);
    if (!(about.settings & screen)) return;
    std::printf(spanish ? "\nTeclas de la ventana:\n" : "\nWindow keys:\n");
    items.clear();
    for (const HostKey& key : window_keys)
        items.emplace_back(key.keys.in(about.language), key.does.in(about.language));
    print_items(items);
}

void print_readme(const About& about) {
    const bool spanish = about.language == Language::spanish;
    std::string installed = installed_document(about.readme);
    std::printf(spanish ? "\nMás información:\n" : "\nMore:\n");
    if (!installed.empty())
        std::printf("  README    %s\n", installed.c_str());
    else
        std::printf(spanish
                        ? "  README    share/doc/%s/%s junto a la carpeta del programa; %s en las fuentes\n"
                        : "  README    share/doc/%s/%s beside the program's folder; %s in the sources\n",
                    SUITE_NAME, about.readme, about.readme);
    if (!about.settings)
        std::printf(spanish ? "  Véase     man 7 %s (la suite)\n" : "  See also  man 7 %s (the suite)\n",
                    SUITE_NAME);
    else
        std::printf(spanish ? "  Ajustes   man 7 %s (los ajustes VPC_* y su fichero)\n"
                            : "  Settings  man 7 %s (the VPC_* settings and their file)\n",
                    SUITE_NAME);
}

[[noreturn]] void answer(const char* option, const About& about) {
    if (std::strcmp(option, "--version") == 0) {
        std::printf("%s (%s) %s\n", about.name, SUITE_NAME, SUITE_VERSION);
    } else {
        std::printf("%s - %s\n\n", about.name, about.summary);
        std::fputs(about.help, stdout);
        print_drive_k(about);
        print_settings(about);
        print_readme(about);
    }
    // A help that could not be written is no answer: the check at exit says so.
    std::exit(0);
}

// ---- The standard streams ----
//
// Standard error stays unbuffered, but every write to it first flushes
// standard output, so that the two on one pipe (`VORLAX 2>&1 | cat`) come
// out in the order the program wrote them. At exit, output that could not be
// written fails the program, as it does GNU programs: a line on standard
// error and status 1.

const About* watched = nullptr; // the program whose streams are watched

ssize_t write_error(void*, const char* bytes, size_t size) {
    std::fflush(stdout);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(STDERR_FILENO, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

void check_output_at_exit() {
    errno = 0;
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int error = errno;
    // A standard output closed from the start, and never written, is no
    // failure; a close that fails is (a disk that reports errors late).
    if (ok && ::close(STDOUT_FILENO) != 0 && errno != EBADF) ok = false, error = errno;
    if (ok) return;
    const bool spanish = watched->language == Language::spanish;
    std::fprintf(stderr, "%s: %s%s%s\n", watched->name, spanish ? "error de escritura" : "write error",
                 error ? ": " : "", error ? std::strerror(error) : "");
    std::_Exit(1);
}

// Once for the process, before the program writes anything.
void watch_standard_streams(const About& about) {
    if (watched) return;
    watched = &about;
#ifndef __EMSCRIPTEN__ // the browser build's C library keeps its stderr constant
    cookie_io_functions_t io{nullptr, write_error, nullptr, nullptr};
    if (std::FILE* error = ::fopencookie(nullptr, "w", io)) {
        std::setvbuf(error, nullptr, _IONBF, 0);
        stderr = error;
    }
#endif
    std::atexit(check_output_at_exit);
}

} // namespace

std::span<const HostKey> host_keys() { return window_keys; }

void take_no_arguments(int argc, char** argv, const About& about) {
    watch_standard_streams(about);
    set_program_language(about.language);
    if (argc <= 1) return;
    if (argc == 2 && help_or_version(argv[1])) answer(argv[1], about);
    if (about.language == Language::spanish)
        std::fprintf(stderr, "%s: no admite el argumento «%s»; uso: %s [--help | --version]\n", about.name,
                     argv[1], about.name);
    else
        std::fprintf(stderr, "%s: unknown argument '%s'; usage: %s [--help | --version]\n", about.name,
                     argv[1], about.name);
    std::exit(2);
}

void answer_help_or_version(int argc, char** argv, const About& about) {
    watch_standard_streams(about);
    set_program_language(about.language);
    if (argc == 2 && help_or_version(argv[1])) answer(argv[1], about);
}

} // namespace pc
