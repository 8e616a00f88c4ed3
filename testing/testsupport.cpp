// The helpers of testsupport.h. run() forks and execs the program with three
// pipes and serves them with poll() until all are closed, so that a program
// writing much to both streams, or not reading its input, never blocks.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Gives tests their file access, temporary folders and child processes. Both typed readers share
// one template, and the byte form of write_file hands over to the text form. Scratch and
// process_folder() both get their folders from new_folder() and differ in when they remove them.
// run() prepares its argument and environment arrays through environment() and c_strings(), then
// forks.
extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// An empty file gives an empty container, so nullopt stands only for a file that did not open.
template <class Container> std::optional<Container> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Container(std::istreambuf_iterator<char>(in), {});
}

// This process's environment with `changes` applied, as execve wants it.
std::vector<std::string> environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        // "A=b=c" gives the name "A"; without an equals sign find() answers npos and the whole
        // entry is the name.
        std::string name = change.substr(0, change.find('='));
        // The "=" keeps a change of HOME from also dropping an entry such as HOMEPAGE=x.
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
        // Longer than its name means there was an "=": "A=" sets an empty value, while "A" alone
        // has only been removed.
        if (change.size() > name.size()) env.push_back(change);
    }
    return env;
}

// The pointers lead into the strings of `v`, which must outlive the result and stay unchanged
// while it is in use.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    out.reserve(v.size() + 1);
    for (std::string& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

std::optional<Bytes> read_file(const fs::path& path) { return read_whole<Bytes>(path); }

std::optional<std::string> read_text(const fs::path& path) { return read_whole<std::string>(path); }

void write_file(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::span<const Unusable> unusable_lock_files() {
    // Static because the returned span only points at the array.
    static const Unusable kinds[] = {
        {"folder", [](const fs::path& path) { fs::create_directory(path); }},
        {"dangling link", [](const fs::path& path) { fs::create_symlink("nada", path); }},
        {"FIFO",
         [](const fs::path& path) {
             if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path.string());
         }},
    };
    return kinds;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void write_file(const fs::path& path, std::span<const uint8_t> bytes) {
    write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

fs::path new_folder(const std::string& prefix) {
    // mkdtemp wants the six X's at the end and overwrites them in place, so the string must be
    // writable and afterwards holds the real name.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    return pattern;
}

fs::path process_folder(const std::string& prefix) {
    // Allocated and never destroyed, so that the exit handler can still walk the list whatever the
    // order of static destruction.
    static std::vector<fs::path>& made = *new std::vector<fs::path>;
    static const pid_t owner = ::getpid();
    if (made.empty())
        std::atexit([] {
            // A forked child inherits the handler; without this test its exit would delete folders
            // its parent still uses.
            if (::getpid() != owner) return;
            std::error_code ec;
            for (const fs::path& p : made) fs::remove_all(p, ec);
        });
    return made.emplace_back(new_folder(prefix));
}

Scratch::Scratch(const std::string& prefix) : path_(new_folder(prefix)) {}

Scratch::~Scratch() {
    if (::testing::Test::HasFailure()) return;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

Result run(const Command& command) {
    std::vector<std::string> argv_text{command.program};
    argv_text.insert(argv_text.end(), command.args.begin(), command.args.end());
    // All strings and pointer arrays are built before the fork, so that the child needs no
    // allocation between fork and exec.
    std::vector<std::string> env_text = environment(command.env);
    std::vector<char*> argv = c_strings(argv_text), envp = c_strings(env_text);
    std::string dir = command.dir.string();

    Result result;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // The child's copies of all six ends close at exec, while the dup2 copies on 0 to 2 stay open.
    // Otherwise the child would hold the writing end of its own input and never see its end.
    bool piped = ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0;
    pid_t pid = piped ? ::fork() : -1;
    if (pid == 0) {
        // A failure of dup2, chdir or execve reaches the caller as exit status 127.
        if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(127);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // While this process kept the writing ends open, reading the output would never reach end of
    // file.
    for (int fd : {in[0], out[1], err[1]})
        if (fd >= 0) ::close(fd);
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]})
            if (fd >= 0) ::close(fd);
        return result;
    }

    // A program that ends without reading all its input must not end us.
    struct sigaction ignore = {}, old = {};
    // Set after the fork, since an ignored signal stays ignored across exec and the program would
    // inherit it. The setting holds for the whole process until it is put back below.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    std::string_view pending = command.input;
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    if (pending.empty()) {
        ::close(in[1]);
        // poll() skips negative descriptors, so -1 marks a finished stream here and in the loop.
        fds[2].fd = -1;
    }
    // Ends when the pipes close, not when the program exits: a descendant still holding its output
    // keeps this waiting.
    while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a hang-up must also lead to read(), which drains
            // what is left and then answers 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            ssize_t n = ::write(fds[2].fd, pending.data(), pending.size());
            // The pipe may take only part: of 100000 bytes, if 65536 go in, 34464 wait for the
            // next round.
            if (n > 0) pending.remove_prefix(static_cast<size_t>(n));
            // A reader that has gone gives EPIPE, and the rest of the input is dropped without an
            // error.
            if (pending.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                ::close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    ::sigaction(SIGPIPE, &old, nullptr);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) continue;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testsupport
