// A program that makes the file changes its arguments name, one per
// argument, in the folder given first: the fixture of the crash harness's own
// tests, where each change and each sync is exactly where the test wants it.
//   create:F:TEXT   open F (creating or emptying it) and write TEXT
//   append:F:TEXT   open F to append and write TEXT
//   sync:F          fsync F
//   syncdir         fsync the folder
//   rename:F:G      rename F to G
//   unlink:F        remove F
//   replace:F:TEXT  TEXT written to an unnamed file, synced, linked as .F.new
//                   and renamed over F
// An argument "?STEP" makes STEP and goes on whether or not it failed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool write_all(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool step(const std::string& arg) {
    std::string op = arg.substr(0, arg.find(':'));
    std::string rest = arg.size() > op.size() ? arg.substr(op.size() + 1) : "";
    std::string file = rest.substr(0, rest.find(':'));
    std::string text = rest.size() > file.size() ? rest.substr(file.size() + 1) : "";
    if (op == "create" || op == "append") {
        int flags = O_WRONLY | O_CREAT | (op == "create" ? O_TRUNC : O_APPEND);
        int fd = ::open(file.c_str(), flags, 0644);
        bool ok = fd >= 0 && write_all(fd, text);
        return ::close(fd) == 0 && ok;
    }
    if (op == "sync") {
        int fd = ::open(file.c_str(), O_RDONLY);
        bool ok = fd >= 0 && ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }
    if (op == "syncdir") {
        int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        bool ok = fd >= 0 && ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }
    if (op == "rename") return ::rename(file.c_str(), text.c_str()) == 0;
    if (op == "unlink") return ::unlink(file.c_str()) == 0;
    if (op == "replace") {
        int fd = ::open(".", O_TMPFILE | O_WRONLY, 0644);
        if (fd < 0) return false;
        std::string hidden = "." + file + ".new";
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        bool ok = write_all(fd, text) && ::fsync(fd) == 0 &&
                  ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ok = ::close(fd) == 0 && ok;
        return ok && ::rename(hidden.c_str(), file.c_str()) == 0;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::chdir(argv[1]) != 0) return 2;
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '?') {
            step(argv[i] + 1);
        } else if (!step(argv[i])) {
            std::fprintf(stderr, "probe: %s: %s\n", argv[i], std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
