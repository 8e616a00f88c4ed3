// Starts programs for the start-up benchmark and reports on each, from a
// process of its own: a child's peak memory (wait4's ru_maxrss) counts the
// memory of the process it was forked from, so the children are forked from
// this small one rather than from the benchmark.
//
// Reads one program path a line on standard input; runs it with no
// arguments, standard input, output and error on /dev/null, and this
// process's environment; answers one line per program:
//   NANOSECONDS MAX_RSS_KIB STATUS
// where STATUS is the exit status, or -1 when it was killed or never started.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void child(const char* program) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
    }
    char* argv[] = {const_cast<char*>(program), nullptr};
    execv(program, argv);
    _exit(127);
}

} // namespace

int main() {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = '\0';
        long long start = now_ns();
        pid_t pid = fork();
        if (pid == 0) child(line);
        int status = 0;
        rusage usage{};
        pid_t done = -1;
        if (pid > 0)
            while ((done = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
            }
        long long elapsed = now_ns() - start;
        int code = done == pid && WIFEXITED(status) && WEXITSTATUS(status) != 127 ? WEXITSTATUS(status) : -1;
        std::printf("%lld %ld %d\n", elapsed, usage.ru_maxrss, code);
        std::fflush(stdout);
    }
    return 0;
}
