// qorlink's argument grammar: the output name, options, libraries looked up
// along LIBRARY_PATH, and response files read word by word. Start at
// process_arg; main() in qorlink.cpp calls it for every argument.

#include "qorlink_args.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace qorlink {

int16_t have_exe_name = 0;
int16_t keep_debug = 0;
std::string exe_name;
std::vector<std::string> lib_dirs;

namespace {

// A response-file line is read in pieces of at most this many characters.
constexpr int line_piece = 4095;
// The most a response file may hold. Far above any real list of objects, it
// keeps an endless source (@/dev/zero, a pipe that never ends) from running
// the driver, and the response file it writes for gcc, forever.
constexpr std::size_t most_rsp_bytes = std::size_t{16} << 20;

// gcc splits a response file at white space and reads quotes and backslashes
// as quoting; a word holding any of them is written in double quotes, with "
// and \ escaped, so that gcc reads it back as exactly one word.
bool needs_quotes(std::string_view word) {
    return word.find_first_of(" \t\n\v\f\r'\"\\") != std::string_view::npos;
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Writes one argument, or for a library the first LIBRARY_PATH directory's
// copy of it, followed by one space. The current folder is not searched.
void write_arg(std::FILE* tmp, std::string_view arg) {
    std::string found;
    if (arg.ends_with(".a")) {
        for (const std::string& dir : lib_dirs) {
            std::string path = dir + "/" + std::string(arg);
            if (is_file(path)) {
                found = std::move(path);
                break;
            }
        }
    }
    put_word(tmp, found.empty() ? arg : std::string_view(found));
    std::fputc(' ', tmp);
}

// Drops the line end of a piece, and a CR before it (a CR LF file read on
// Linux). A piece cut by the length limit just before LF or the end of the
// file loses its CR too.
std::size_t piece_length(std::FILE* rsp, const char* piece) {
    std::size_t len = std::strlen(piece);
    if (len > 0 && piece[len - 1] == '\n') {
        --len;
        if (len > 0 && piece[len - 1] == '\r') --len;
    } else if (len > 0 && piece[len - 1] == '\r') {
        int next = std::getc(rsp);
        if (next == '\n' || next == EOF)
            --len;
        else
            std::ungetc(next, rsp);
    }
    return len;
}

// Reads one piece as fgets does (up to line_piece characters, or to and with
// a line end) into `piece`, terminated; answers how many bytes it took from
// the file, 0 at its end. NUL bytes are taken like any other (and the caller
// refuses them).
std::size_t read_piece(std::FILE* rsp, char* piece) {
    std::size_t n = 0;
    while (n < line_piece) {
        int c = getc_unlocked(rsp);
        if (c == EOF) break;
        piece[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    piece[n] = '\0';
    return n;
}

// Opens a response file for reading, without waiting (a FIFO would hold the
// driver until something wrote to it): null unless it is a regular file.
std::FILE* open_regular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0) // waits again
        f = ::fdopen(fd, "r");
    if (!f) ::close(fd);
    return f;
}

} // namespace

void fail(std::FILE* stream, const std::string& message, int status) { throw Stop{stream, message, status}; }

void read_library_path() {
    const char* value = std::getenv("LIBRARY_PATH");
    if (value == nullptr) return;
    std::string_view rest = value;
    while (true) {
        std::size_t cut = rest.find(';');
        std::string_view piece = rest.substr(0, cut);
        if (!piece.empty()) lib_dirs.emplace_back(piece);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
}

void put_word(std::FILE* tmp, std::string_view word) {
    if (!needs_quotes(word)) {
        std::fwrite(word.data(), 1, word.size(), tmp);
        return;
    }
    std::fputc('"', tmp);
    for (char c : word) {
        if (c == '"' || c == '\\') std::fputc('\\', tmp);
        std::fputc(c, tmp);
    }
    std::fputc('"', tmp);
}

// The first argument that is not an option is the output name; every other
// one goes to gcc.
void process_arg(std::FILE* tmp, std::string_view arg) {
    if (have_exe_name == 0 && !arg.starts_with("-")) {
        exe_name = arg;
        if (exe_name.size() < 3) fail(stderr, "Expecting name of .exe file!\n", 255);
        if (exe_name.size() >= 4 && exe_name[exe_name.size() - 4] == '.')
            exe_name.resize(exe_name.size() - 4);
        have_exe_name = 1;
    } else if (have_exe_name == 1) {
        write_arg(tmp, arg);
    } else {
        // An option before the output name is never a library.
        put_word(tmp, arg);
        std::fputc(' ', tmp);
    }
    if (arg.starts_with("-g")) keep_debug = 1;
}

// Hands every space-separated word of the file named after the "@" to
// process_arg. Words inside the file are never expanded again here.
void read_rspfile(std::FILE* tmp, std::string_view arg) {
    std::unique_ptr<char[]> piece(new (std::nothrow) char[line_piece + 1]);
    if (!piece) fail(stdout, "Out of memory!\n", 255);

    const std::string unable = "Unable to open response file " + std::string(arg) + "!\n";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> rsp(open_regular(std::string(arg.substr(1))),
                                                        std::fclose);
    if (!rsp) fail(stdout, unable, 255);

    std::size_t taken = 0;
    while (std::size_t n = read_piece(rsp.get(), piece.get())) {
        taken += n;
        // A NUL would end the piece's words there: a file holding one is no
        // list of words.
        if (taken > most_rsp_bytes || std::strlen(piece.get()) != n) fail(stdout, unable, 255);
        std::string_view text(piece.get(), piece_length(rsp.get(), piece.get()));
        while (!text.empty()) {
            std::size_t space = text.find(' ');
            std::string_view word = text.substr(0, space);
            if (!word.empty()) process_arg(tmp, word);
            text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        }
    }
    if (std::ferror(rsp.get())) fail(stdout, unable, 255);
}

} // namespace qorlink
