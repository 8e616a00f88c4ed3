// qorlink: the link driver. It gathers object files, libraries and options
// into a temporary response file, looks `.a` libraries up along LIBRARY_PATH,
// and runs gcc, strip, coff2exe and rm to turn them into a DOS executable.
//
// Start reading at link(): it makes the temporary file, reads LIBRARY_PATH,
// hands every argument to process_arg (or read_rspfile for "@file" after the
// output name, both in arguments.cpp) and then runs the four programs through
// run().
//
// A native Linux program: standard C++ and POSIX only.

#include "pc/arguments.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "qorlink_args.h"

extern char** environ;

namespace {

using namespace qorlink;

std::string temp_name; // the response file handed to gcc

constexpr const char* usage_text = "Usage: qorlink [options] <mainfile>.exe [objects/libs | @<rspfile>]\n";

// Creates the first free name of TAA.AAA, TAA.AAB, ... TZZ.ZZZ in the current
// folder. The creation is exclusive: a name that appears meanwhile, or a
// dangling link, is passed over like any taken name.
std::FILE* create_temp_file() {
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
        std::FILE* tmp = ::fdopen(fd, "w");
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

// Prints the command line, runs the program found along PATH with the
// current environment and waits for it. Answers its exit status, 128 plus the
// signal number when a signal ended it, or -1 when it could not be started.
int run(const char* program, const std::string& argument) {
    std::printf("%s %s\n", program, argument.c_str());
    std::fflush(stdout);

    std::string arg0 = program;
    std::string arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The whole run; an error of the arguments or the temporary file stops it
// with a Stop.
int link(int argc, char** argv) {
    if (argc < 2) fail(stderr, usage_text, 255);

    std::FILE* tmp = create_temp_file();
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

} // namespace

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, pc::program_about);
    try {
        return link(argc, argv);
    } catch (const Stop& stop) {
        std::fputs(stop.message.c_str(), stop.stream);
        return stop.status;
    }
}
