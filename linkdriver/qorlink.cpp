// qorlink: the link driver. It gathers object files, libraries and options
// into a temporary response file, looks `.a` libraries up along LIBRARY_PATH,
// and runs gcc, strip, coff2exe and rm to turn them into a DOS executable.
//
// Start reading at main(): it makes the temporary file, reads LIBRARY_PATH,
// hands every argument to process_arg (or read_rspfile for "@file" after the
// output name) and then runs the four programs through run().
//
// A native Linux program: standard C++ and POSIX only.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace {

int16_t have_exe_name = 0;         // 1 once the output name has been taken
int16_t keep_debug = 0;            // 1 once an argument starting "-g" is seen
std::string exe_name;              // output name, three-letter extension cut
std::vector<std::string> lib_dirs; // non-empty pieces of LIBRARY_PATH, in order
std::string temp_name;             // the response file handed to gcc

constexpr const char *usage_text = "Usage: qorlink [options] <mainfile>.exe [objects/libs | @<rspfile>]\n";

// A response-file line is read in pieces of at most this many characters.
constexpr int line_piece = 4095;

[[noreturn]] void fail(std::FILE *stream, const std::string &message, int status) {
    std::fputs(message.c_str(), stream);
    std::exit(status);
}

// gcc splits a response file at white space and reads quotes and backslashes
// as quoting; a word holding any of them is written in double quotes, with "
// and \ escaped, so that gcc reads it back as exactly one word.
bool needs_quotes(std::string_view word) {
    return word.find_first_of(" \t\n\v\f\r'\"\\") != std::string_view::npos;
}

void put_word(std::FILE *tmp, std::string_view word) {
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

bool is_file(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Writes one argument, or for a library the first LIBRARY_PATH directory's
// copy of it, followed by one space. The current folder is not searched.
void write_arg(std::FILE *tmp, std::string_view arg) {
    std::string found;
    if (arg.ends_with(".a")) {
        for (const std::string &dir : lib_dirs) {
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

// The first argument that is not an option is the output name; every other
// one goes to gcc.
void process_arg(std::FILE *tmp, std::string_view arg) {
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

// Drops the line end of a piece, and a CR before it (a CR LF file read on
// Linux). A piece cut by the length limit just before LF or the end of the
// file loses its CR too.
std::size_t piece_length(std::FILE *rsp, const char *piece) {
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

// Hands every space-separated word of the file named after the "@" to
// process_arg. Words inside the file are never expanded again here.
void read_rspfile(std::FILE *tmp, std::string_view arg) {
    std::unique_ptr<char[]> piece(new (std::nothrow) char[line_piece + 1]);
    if (!piece) fail(stdout, "Out of memory!\n", 255);

    const std::string unable = "Unable to open response file " + std::string(arg) + "!\n";
    std::FILE *rsp = std::fopen(std::string(arg.substr(1)).c_str(), "r");
    if (rsp == nullptr) fail(stdout, unable, 255);
    struct stat st {};
    if (::fstat(::fileno(rsp), &st) != 0 || S_ISDIR(st.st_mode)) fail(stdout, unable, 255);

    while (std::fgets(piece.get(), line_piece + 1, rsp) != nullptr) {
        std::string_view text(piece.get(), piece_length(rsp, piece.get()));
        while (!text.empty()) {
            std::size_t space = text.find(' ');
            std::string_view word = text.substr(0, space);
            if (!word.empty()) process_arg(tmp, word);
            text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        }
    }
    if (std::ferror(rsp)) fail(stdout, unable, 255);
    std::fclose(rsp);
}

// Creates the first free name of TAA.AAA, TAA.AAB, ... TZZ.ZZZ in the current
// folder. The creation is exclusive: a name that appears meanwhile, or a
// dangling link, is passed over like any taken name.
std::FILE *create_temp_file() {
    constexpr int letters = 26;
    constexpr long candidates = 26L * letters * letters * letters * letters;
    for (long n = 0; n < candidates; ++n) {
        std::string name = "TXX.XXX";
        long rest = n;
        for (int pos : {6, 5, 4, 2, 1}) { // the last letter runs fastest
            name[static_cast<std::size_t>(pos)] = static_cast<char>('A' + rest % letters);
            rest /= letters;
        }
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        std::FILE *tmp = ::fdopen(fd, "w");
        if (tmp == nullptr) {
            ::close(fd);
            std::remove(name.c_str());
            break;
        }
        temp_name = name;
        return tmp;
    }
    fail(stdout, "Unable to open temporary file!\n", 1);
}

void read_library_path() {
    const char *value = std::getenv("LIBRARY_PATH");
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

// Prints the command line, runs the program found along PATH with the
// current environment and waits for it. Answers its exit status, 128 plus the
// signal number when a signal ended it, or -1 when it could not be started.
int run(const char *program, const std::string &argument) {
    std::printf("%s %s\n", program, argument.c_str());
    std::fflush(stdout);

    std::string arg0 = program;
    std::string arg1 = argument;
    char *argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) fail(stderr, usage_text, 255);

    std::FILE *tmp = create_temp_file();
    read_library_path();

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (have_exe_name == 1 && arg.starts_with("@"))
            read_rspfile(tmp, arg);
        else
            process_arg(tmp, arg);
    }

    std::fputs("-o ", tmp);
    put_word(tmp, exe_name);
    std::fputs("\r\n", tmp); // the response file has DOS line ends
    bool written = std::ferror(tmp) == 0;
    if (std::fclose(tmp) != 0 || !written) {
        std::remove(temp_name.c_str());
        fail(stdout, "Unable to write temporary file!\n", 1);
    }

    int status = run("gcc", "@" + temp_name);
    std::remove(temp_name.c_str());
    if (status != 0) return status < 0 ? 255 : status;

    if (keep_debug == 0) run("strip", exe_name);
    // Without a DOS executable the linked image is the only output: keep it.
    status = run("coff2exe", exe_name);
    if (status != 0) {
        std::fputs("coff2exe failed!\n", stderr);
        return status < 0 ? 255 : status;
    }
    if (keep_debug == 0) run("rm", exe_name);
    return 0;
}
