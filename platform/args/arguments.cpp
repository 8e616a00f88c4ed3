// --help, --version and the refusal of unknown arguments, for every program.
// Nothing here touches a file but standard output and error: the one look at
// the disk is whether the suite's documents are installed beside the program.
// Every program passes through here first, so here too its standard streams
// are kept in order, and its output checked at exit (watch_standard_streams).
#include "pc/arguments.h"

#include "suite_version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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

// The VPC_ settings a program reads, and the two places they come from.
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
    std::fputs(about.settings, stdout);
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

void take_no_arguments(int argc, char** argv, const About& about) {
    watch_standard_streams(about);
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
    if (argc == 2 && help_or_version(argv[1])) answer(argv[1], about);
}

} // namespace pc
