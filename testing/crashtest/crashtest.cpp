// The tracer: stops the child at every system call entry and exit, counts
// the calls that change files, and kills the child or makes the call fail
// at the chosen one. Writes to the standard streams (fd 0-2) and to
// anything but a regular file are not counted.
#include "crashtest.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace crashtest {

namespace {

bool regular_fd(pid_t pid, long fd)
{
    if (fd <= 2) return false;
    struct stat st;
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return ::stat(link.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the call about to run changes a file.
bool changes_files(pid_t pid, const user_regs_struct& r)
{
    switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_ftruncate:
        return regular_fd(pid, static_cast<long>(r.rdi));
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

std::vector<char*> c_strings(std::vector<std::string>& v)
{
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

bool available()
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Runs a traced child to its end, counting its file changes and injecting
// the fault.
void follow(pid_t pid, Fault fault, int at, Run& result)
{
    int status = 0;
    ::waitpid(pid, &status, 0); // the SIGSTOP before exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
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
                if (changes_files(pid, regs)) {
                    ++result.steps;
                    bool chosen = fault != Fault::none && result.steps == at;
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
            }
            entering = !entering;
        } else if (stop == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXEC) {
            // the exec event comes between the entry and exit stops of execve
        } else {
            signal = stop; // a real signal: deliver it
        }
    }
}

Run traced_run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               bool trace, Fault fault, int at)
{
    Run result;
    char out_name[] = "/tmp/crashtest-XXXXXX";
    int out = ::mkstemp(out_name);
    if (out < 0) return result;
    ::unlink(out_name);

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
        follow(pid, fault, at, result);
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

Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env, Fault fault,
        int at)
{
    return traced_run(argv, env, fault != Fault::none, fault, at);
}

Run count_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    return traced_run(argv, env, true, Fault::none, 0);
}

} // namespace crashtest
