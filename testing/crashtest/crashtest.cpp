// The tracer: stops the child at every system call entry and exit, counts
// the calls that change files, and kills the child or makes the call fail
// at the chosen one. Writes to the standard streams (fd 0-2) and to
// anything but a regular file are not counted; syncs of files and folders are. When recording, the Recorder
// also notes what each successful call under the recorded folder changed.
#include "powercut.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program as a child process and, when a fault, a count or a recording is wanted, holds it
// under ptrace. run(), count_steps() and record() all go through traced_run(), which forks,
// captures the output and hands a traced child to follow(). follow() alternates between the entry
// and exit stops of system calls: at an entry it counts and may inject the fault, at an exit it
// finishes a failed call or lets the Recorder log a successful one. The Recorder carries what it
// saw at the entry over to the exit. System call numbers and arguments are read from the x86-64
// registers.
extern char** environ;

namespace fs = std::filesystem;

namespace crashtest {

namespace {

bool regular_fd(pid_t pid, long fd, bool or_folder = false) {
    if (fd <= 2) return false;
    struct stat st;
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return ::stat(link.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || (or_folder && S_ISDIR(st.st_mode)));
}

// Whether the call about to run reads a file.
bool reads_file(pid_t pid, const user_regs_struct& r) {
    switch (r.orig_rax) {
    case SYS_read:
    case SYS_pread64:
    case SYS_readv:
    case SYS_preadv:
    case SYS_preadv2:
        return regular_fd(pid, static_cast<long>(r.rdi));
    default:
        return false;
    }
}

// Whether the call about to run changes a file.
bool changes_files(pid_t pid, const user_regs_struct& r) {
    switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
        return regular_fd(pid, static_cast<long>(r.rdi));
    // A folder's sync is a step too: the one that makes its names durable.
    case SYS_fsync:
    case SYS_fdatasync:
        return regular_fd(pid, static_cast<long>(r.rdi), true);
    case SYS_open:
    case SYS_creat:
        return r.orig_rax == SYS_creat || (r.rsi & (O_CREAT | O_TRUNC)) != 0;
    case SYS_openat:
        return (r.rdx & (O_CREAT | O_TRUNC)) != 0;
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_link:
    case SYS_linkat:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_truncate:
        return true;
    default:
        return false;
    }
}

// The pointers refer to the strings in `v`, which must outlive the result and stay unchanged. The
// null at the end is how execve finds the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    out.reserve(v.size() + 1);
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

// Finds out by trying: a forked child asks to be traced and reports through its exit status
// whether the system allowed it.
bool available() {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// ---- Recording ----

// Bytes of the child's memory; fewer when part of it cannot be read.
std::string peek(pid_t pid, unsigned long long address, size_t size) {
    std::string out(size, '\0');
    size_t got = 0;
    while (got < size) {
        iovec local{out.data() + got, size - got};
        // NOLINTNEXTLINE(performance-no-int-to-ptr): an address in the traced process
        iovec remote{reinterpret_cast<void*>(address + got), size - got};
        ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        // Stops at an error or when nothing more comes; the string is then cut to what was read,
        // so callers must check its size.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

// A NUL-terminated string of the child's, read a piece at a time so as not
// to run into an unmapped page.
std::string peek_string(pid_t pid, unsigned long long address) {
    std::string out;
    while (out.size() < 4096) {
        // From an address ending in FF0h the first piece is 16 bytes, up to the page boundary;
        // later pieces are at most 256. A string that ends just before an unmapped page is thus
        // read whole.
        size_t to_page_end = 4096 - ((address + out.size()) & 4095);
        std::string piece = peek(pid, address + out.size(), std::min<size_t>(to_page_end, 256));
        if (piece.empty()) break;
        size_t nul = piece.find('\0');
        // Without a NUL, `nul` is npos and the whole piece is appended.
        out += piece.substr(0, nul);
        if (nul != std::string::npos) break;
    }
    return out;
}

std::string proc(pid_t pid, const std::string& what) { return "/proc/" + std::to_string(pid) + "/" + what; }

std::string read_link(const std::string& link) {
    std::error_code ec;
    auto target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.string();
}

// The file position of an open file of the child's.
long long position(pid_t pid, long fd) {
    std::ifstream info(proc(pid, "fdinfo/" + std::to_string(fd)));
    std::string key;
    long long pos = 0;
    // Reads word by word, so the number after "pos:" is the next thing extracted. Without such an
    // entry the result is 0.
    while (info >> key) {
        if (key == "pos:") {
            info >> pos;
            break;
        }
    }
    return pos;
}

std::optional<struct stat> stat_of(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

class Recorder {
public:
    explicit Recorder(const fs::path& root, Recording& out) : root_(fs::weakly_canonical(root)), out_(out) {
        // Has to happen before the child runs: it is the state that the recorded changes start
        // from.
        out_.before = snapshot(root_);
        for (const auto& [name, bytes] : out_.before) {
            // Numbers start at 1, which leaves 0 free to mean "not a recorded file".
            int id = ++last_;
            out_.names[name] = id;
            if (auto st = stat_of((root_ / name).string())) ids_[key(*st)] = id;
        }
    }

    // At the entry of a call: what must be seen before it runs.
    void entering(pid_t pid, const user_regs_struct& r) {
        call_ = r;
        pid_ = pid;
        // Cleared for each call, so that a path or file left from the previous one cannot be
        // credited to this one.
        first_.clear();
        second_.clear();
        existed_ = false;
        file_ = 0;
        switch (r.orig_rax) {
        case SYS_open:
            opening(path(AT_FDCWD, r.rdi), static_cast<int>(r.rsi));
            break;
        case SYS_creat:
            opening(path(AT_FDCWD, r.rdi), O_CREAT | O_WRONLY | O_TRUNC);
            break;
        case SYS_openat:
            opening(path(dirfd(r.rdi), r.rsi), static_cast<int>(r.rdx));
            break;
        case SYS_rename:
            // Resolved now because the old name is gone once the rename has run.
            first_ = path(AT_FDCWD, r.rdi);
            second_ = path(AT_FDCWD, r.rsi);
            break;
        case SYS_renameat:
        case SYS_renameat2:
            first_ = path(dirfd(r.rdi), r.rsi);
            second_ = path(dirfd(r.rdx), r.r10);
            break;
        case SYS_link:
            file_ = linked_file(AT_FDCWD, r.rdi, 0);
            second_ = path(AT_FDCWD, r.rsi);
            break;
        case SYS_linkat:
            file_ = linked_file(dirfd(r.rdi), r.rsi, static_cast<int>(r.r8));
            second_ = path(dirfd(r.rdx), r.r10);
            break;
        case SYS_unlink:
            first_ = path(AT_FDCWD, r.rdi);
            break;
        case SYS_unlinkat:
            // Removing a folder leaves first_ empty, which inside() rejects at the exit, so
            // nothing is recorded for it.
            if ((r.rdx & AT_REMOVEDIR) == 0) first_ = path(dirfd(r.rdi), r.rsi);
            break;
        case SYS_truncate:
            file_ = file_at(path(AT_FDCWD, r.rdi));
            break;
        default:
            break;
        }
    }

    // At its exit, `result` being what it returned.
    void exiting(long long result) {
        // A negative result is an error code, and a call that failed is not recorded as a change.
        if (result < 0) return;
        const user_regs_struct& r = call_;
        switch (r.orig_rax) {
        case SYS_open:
        case SYS_creat:
        case SYS_openat:
            opened(static_cast<long>(result));
            break;
        case SYS_write:
            // The -1 says that the call carries no offset of its own; written() then works it out
            // from the file position.
            written(static_cast<long>(r.rdi), result, {{r.rsi, r.rdx}}, -1);
            break;
        case SYS_pwrite64:
            written(static_cast<long>(r.rdi), result, {{r.rsi, r.rdx}}, static_cast<long long>(r.r10));
            break;
        case SYS_writev:
            written(static_cast<long>(r.rdi), result, vectors(r.rsi, r.rdx), -1);
            break;
        case SYS_pwritev:
            written(static_cast<long>(r.rdi), result, vectors(r.rsi, r.rdx), static_cast<long long>(r.r10));
            break;
        case SYS_ftruncate:
            if (int f = file_of(static_cast<long>(r.rdi)))
                add({Change::Kind::truncate, f, {}, {}, static_cast<long long>(r.rsi), {}});
            break;
        case SYS_truncate:
            if (file_) add({Change::Kind::truncate, file_, {}, {}, static_cast<long long>(r.rsi), {}});
            break;
        case SYS_fsync:
        case SYS_fdatasync:
            synced(static_cast<long>(r.rdi));
            break;
        case SYS_sync:
        case SYS_syncfs:
            add({Change::Kind::sync_all, 0, {}, {}, 0, {}});
            break;
        case SYS_rename:
        case SYS_renameat:
        case SYS_renameat2:
            // Recorded only when both names lie in the folder.
            if (auto from = inside(first_), to = inside(second_); from && to)
                add({Change::Kind::rename, 0, *from, *to, 0, {}});
            break;
        case SYS_link:
        case SYS_linkat:
            if (auto name = inside(second_); name && file_)
                add({Change::Kind::link, file_, *name, {}, 0, {}});
            break;
        case SYS_unlink:
        case SYS_unlinkat:
            if (auto name = inside(first_)) add({Change::Kind::unlink, 0, *name, {}, 0, {}});
            break;
        default:
            break;
        }
    }

    // At the exit of the call the tracer made fail: a failed sync is noted,
    // since what it was to make certain may now never be.
    void failed() {
        if (call_.orig_rax == SYS_fsync || call_.orig_rax == SYS_fdatasync)
            synced(static_cast<long>(call_.rdi), Change::Kind::sync_failed);
    }

private:
    void add(Change c) { out_.changes.push_back(std::move(c)); }

    // A descriptor is a 32-bit int in a 64-bit register. AT_FDCWD, -100, may arrive as FFFFFF9Ch
    // with zeros above; without the inner cast it would read as 4294967196 and not match.
    long dirfd(unsigned long long reg) const { return static_cast<long>(static_cast<int>(reg)); }

    // The host path a path argument of the call names, its folder resolved.
    std::string path(long dir, unsigned long long address) const {
        std::string p = peek_string(pid_, address);
        fs::path full = p;
        if (full.is_relative()) {
            std::string base = dir == AT_FDCWD ? read_link(proc(pid_, "cwd"))
                                               : read_link(proc(pid_, "fd/" + std::to_string(dir)));
            full = fs::path(base) / full;
        }
        full = full.lexically_normal();
        // A trailing slash leaves an empty last part: "a/b/" becomes "a/b", so that the name below
        // is "b".
        if (full.filename().empty()) full = full.parent_path();
        // Links are resolved in the folder part but not in the last name, because rename and
        // unlink act on a link itself and not on its target.
        return (fs::weakly_canonical(full.parent_path()) / full.filename()).string();
    }

    // The path relative to the recorded folder; nullopt outside it.
    std::optional<std::string> inside(const std::string& host) const {
        if (host.empty()) return std::nullopt;
        fs::path rel = fs::path(host).lexically_relative(root_);
        // With root /r, "/r/a/b" gives "a/b" and "/x" gives "../x", which is outside. Comparing
        // the first component as a whole keeps a file called "..x" inside.
        if (rel.empty() || *rel.begin() == "..") return std::nullopt;
        // The folder itself is the empty string, which differs from nullopt.
        return rel == "." ? std::string() : rel.string();
    }

    static std::pair<dev_t, ino_t> key(const struct stat& st) { return {st.st_dev, st.st_ino}; }

    int id_of(const struct stat& st) const {
        auto it = ids_.find(key(st));
        return it == ids_.end() ? 0 : it->second;
    }

    int file_at(const std::string& host) const {
        auto st = stat_of(host);
        return st && S_ISREG(st->st_mode) ? id_of(*st) : 0;
    }

    // The recorded file open as `fd` in the child; 0 for any other.
    int file_of(long fd) const { return fd < 0 ? 0 : file_at(proc(pid_, "fd/" + std::to_string(fd))); }

    // The file a link call gives a new name: an open one named through
    // /proc (an unnamed file), the one open at the folder descriptor with
    // AT_EMPTY_PATH, or the one at the old path.
    int linked_file(long dir, unsigned long long address, int flags) const {
        std::string p = peek_string(pid_, address);
        if (p.empty() && (flags & AT_EMPTY_PATH)) return file_of(dir);
        // "/proc/self" would mean the tracer if this process looked it up, so the number is cut
        // out and looked up among the child's descriptors: "/proc/self/fd/7" gives 7.
        for (const std::string& self :
             {std::string("/proc/self/fd/"), "/proc/" + std::to_string(pid_) + "/fd/"})
            if (p.starts_with(self)) return file_of(std::atol(p.c_str() + self.size()));
        return file_at(path(dir, address));
    }

    void opening(const std::string& host, int flags) {
        first_ = host;
        flags_ = flags;
        auto st = stat_of(host);
        // After the call the file exists either way, so only a look beforehand can tell creating
        // from opening.
        existed_ = st.has_value();
        file_ = st && S_ISREG(st->st_mode) ? id_of(*st) : 0;
    }

    void opened(long fd) {
        auto name = inside(first_);
        if (!name) return;
        auto st = stat_of(proc(pid_, "fd/" + std::to_string(fd)));
        if (!st || !S_ISREG(st->st_mode)) return;
        // O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all of them
        // must be set. The path names a folder in this case, and the new file has no name yet.
        if ((flags_ & O_TMPFILE) == O_TMPFILE) {
            int id = ++last_;
            ids_[key(*st)] = id;
            add({Change::Kind::create_unnamed, id, {}, {}, 0, {}});
        } else if ((flags_ & O_CREAT) && !existed_) {
            int id = ++last_;
            // Replaces any older entry: the system may give a deleted file's inode to a new one,
            // which must not inherit the old number.
            ids_[key(*st)] = id;
            add({Change::Kind::create, id, *name, {}, 0, {}});
        } else if ((flags_ & O_TRUNC) && file_ && (flags_ & O_ACCMODE) != O_RDONLY) {
            add({Change::Kind::truncate, file_, {}, {}, 0, {}});
        }
    }

    std::vector<std::pair<unsigned long long, unsigned long long>> vectors(unsigned long long address,
                                                                           unsigned long long count) const {
        std::vector<std::pair<unsigned long long, unsigned long long>> out;
        // The count comes from the child, so it is capped at 1024, the most buffers Linux takes in
        // one call.
        std::string raw = peek(pid_, address, static_cast<size_t>(std::min(count, 1024ull)) * sizeof(iovec));
        // Takes whole entries only; a list that could be read just in part gives fewer buffers.
        for (size_t at = 0; at + sizeof(iovec) <= raw.size(); at += sizeof(iovec)) {
            iovec v;
            std::memcpy(&v, raw.data() + at, sizeof v);
            out.emplace_back(reinterpret_cast<unsigned long long>(v.iov_base), v.iov_len);
        }
        return out;
    }

    // `n` bytes written from the buffers, at `offset`, or for a plain write
    // at the position they moved the file from.
    void written(long fd, long long n,
                 const std::vector<std::pair<unsigned long long, unsigned long long>>& buffers,
                 long long offset) {
        int f = file_of(fd);
        if (!f || n <= 0) return;
        std::string bytes;
        for (const auto& [address, size] : buffers) {
            // A call may write less than it was offered. With two buffers of 100 bytes and n =
            // 150, this takes 100 and then 50.
            size_t want = std::min<size_t>(static_cast<size_t>(size), static_cast<size_t>(n) - bytes.size());
            bytes += peek(pid_, address, want);
            if (bytes.size() >= static_cast<size_t>(n)) break;
        }
        // The position has already moved past the data: 10 bytes that leave it at 110 were written
        // at 100. This holds for appending writes too, and it is why writes are handled at the
        // exit.
        if (offset < 0) offset = position(pid_, fd) - n;
        add({Change::Kind::write, f, {}, {}, offset, std::move(bytes)});
    }

    // A sync of the file or folder open at `fd`; `failed` for one that failed.
    void synced(long fd, std::optional<Change::Kind> failed = std::nullopt) {
        std::string link = proc(pid_, "fd/" + std::to_string(fd));
        auto st = stat_of(link);
        if (!st) return;
        if (S_ISDIR(st->st_mode)) {
            if (auto folder = inside(read_link(link)))
                add({failed.value_or(Change::Kind::sync_folder), 0, *folder, {}, 0, {}});
        } else if (int f = file_of(fd)) {
            add({failed.value_or(Change::Kind::sync_file), f, {}, {}, 0, {}});
        }
    }

    fs::path root_;
    Recording& out_;
    std::map<std::pair<dev_t, ino_t>, int> ids_; // inode -> number of the latest file on it
    int last_ = 0;

    // The call under way.
    user_regs_struct call_{};
    pid_t pid_ = 0;
    std::string first_, second_;
    int flags_ = 0;
    bool existed_ = false;
    int file_ = 0;
};

// Runs a traced child to its end, counting its file changes and injecting
// the fault, and recording them when a recorder is given.
void follow(pid_t pid, Fault fault, int at, Run& result, Recorder* recorder) {
    int status = 0;
    ::waitpid(pid, &status, 0); // the SIGSTOP before exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    bool entering = true, failing = false;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
        signal = 0;
        if (::waitpid(pid, &status, 0) < 0) break;
        if (WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            user_regs_struct regs;
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            if (entering) {
                if (recorder) recorder->entering(pid, regs);
                if (reads_file(pid, regs)) {
                    ++result.reads;
                    if (fault == Fault::fail_read && result.reads == at) {
                        result.faulted = failing = true;
                        regs.orig_rax = static_cast<unsigned long long>(-1); // skip the call
                        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
                    }
                } else if (changes_files(pid, regs)) {
                    ++result.steps;
                    bool chosen = fault != Fault::none && fault != Fault::fail_read && result.steps == at;
                    result.faulted = result.faulted || chosen;
                    if (chosen && fault == Fault::kill) {
                        ::kill(pid, SIGKILL);
                        ::waitpid(pid, &status, 0);
                        break;
                    }
                    if (chosen || (fault == Fault::fail_all && result.faulted)) {
                        failing = true;
                        regs.orig_rax = static_cast<unsigned long long>(-1); // skip the call
                        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
                    }
                }
            } else if (failing) {
                regs.rax = static_cast<unsigned long long>(-EIO);
                ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
                failing = false;
                if (recorder) recorder->failed();
            } else if (recorder) {
                recorder->exiting(static_cast<long long>(regs.rax));
            }
            entering = !entering;
        } else if (stop == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXEC) {
            // the exec event comes between the entry and exit stops of execve
        } else {
            signal = stop; // a real signal: deliver it
        }
    }
}

Run traced_run(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool trace,
               Fault fault, int at, Recorder* recorder = nullptr) {
    Run result;
    // The program's output goes to a file in memory: nothing on any disk.
    int out = ::memfd_create("crashtest-output", 0);
    if (out < 0) return result;

    std::vector<std::string> args = argv;
    // The variables given replace inherited ones of the same name.
    std::vector<std::string> envs = env;
    auto given = [&](const std::string& e) {
        for (const auto& g : env)
            if (g.substr(0, g.find('=') + 1) == e.substr(0, e.find('=') + 1)) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!given(*e)) envs.emplace_back(*e);
    // LeakSanitizer traces the process itself at exit, which fails under a
    // tracer (the first of two equal names is the one a program sees).
    if (trace) envs.insert(envs.begin(), "ASAN_OPTIONS=detect_leaks=0");

    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (trace) {
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
        }
        auto a = c_strings(args), e = c_strings(envs);
        ::execve(a[0], a.data(), e.data());
        ::_exit(127);
    }

    if (trace) {
        follow(pid, fault, at, result, recorder);
    } else {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }

    ::lseek(out, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out, buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
    ::close(out);
    return result;
}

} // namespace

Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env, Fault fault, int at) {
    // Without a fault the child runs untraced, at full speed, and no reads or steps are counted;
    // count_steps() is the way to get those.
    return traced_run(argv, env, fault != Fault::none, fault, at);
}

Run count_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    return traced_run(argv, env, true, Fault::none, 0);
}

Recording record(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const fs::path& root, Fault fault, int at) {
    Recording out;
    // Built before the run so that its snapshot shows the folder untouched. It writes into `out`
    // by reference, so `out` must stay in place until the run is over.
    Recorder recorder(root, out);
    out.run = traced_run(argv, env, true, fault, at, &recorder);
    // Checks the recording against the folder as the child left it, so nothing else may change the
    // folder between the first snapshot and this one.
    out.faithful = replays_to(out, snapshot(root));
    return out;
}

} // namespace crashtest
