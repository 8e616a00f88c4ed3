// What a window program costs the host while nothing happens: each program is
// started in its window at real speed, left to reach its first key wait, and
// its whole process's processor time (every thread, user and system) is
// counted over the next five seconds of wall time.
//
// core_percent is that time as a share of one core. Nothing is typed and
// nothing moves over the window, so every frame presented in that time is
// one the window did not need.
#include "scratch_drive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Long enough for any of the programs to open its window and draw its first
// screen on a loaded machine.
constexpr auto settle = 3s;
constexpr auto measured = 5s;

// User and system time of the whole process so far, in seconds (threads
// that have ended included), from /proc/PID/stat.
double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields count from its end.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

pid_t start(const std::string& program, const bench::ScratchDrive& scratch) {
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!entry.starts_with("VPC_") && !entry.starts_with("XDG_CONFIG_HOME=")) strings.push_back(entry);
    }
    for (const char* setting :
         {"VPC_DISPLAY=window", "VPC_SPEED=real", "VPC_SOUND=off", "SDL_AUDIODRIVER=dummy"})
        strings.emplace_back(setting);
    strings.push_back("VPC_DRIVE_K=" + scratch.path().string());
    strings.push_back("VPC_SHOTS=" + scratch.path().string());
    // No settings file of the user's.
    strings.push_back("XDG_CONFIG_HOME=" + (scratch.path() / "config").string());
    std::vector<char*> envp;
    for (auto& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::string path = std::string(SUITE_BIN_DIR) + "/" + program;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &files, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

void idle(benchmark::State& state, const std::string& program) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (make bench runs this under Xvfb)");
        return;
    }
    const bench::ScratchDrive scratch("bench_idle_");
    // lexaro waits at its menu with a dictionary of no words.
    std::ofstream(scratch.path() / "files/lexaro.bsd", std::ios::binary)
        << std::string("Fichero del diccionario\n\0", 25);
    std::ofstream(scratch.path() / "files/lexaro.cfg", std::ios::binary) << std::string("\0\0", 2);
    double share = 0;
    for (auto _ : state) {
        pid_t pid = start(program, scratch);
        if (pid <= 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        std::this_thread::sleep_for(settle);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            state.SkipWithError("the program ended before its first key wait");
            return;
        }
        double before = process_cpu_seconds(pid);
        auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(measured);
        double after = process_cpu_seconds(pid);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        share = (after - before) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["core_percent"] = share * 100;
}

BENCHMARK_CAPTURE(idle, veltris, std::string("veltris"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(idle, lexaro, std::string("lexaro"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(idle, pindor, std::string("pindor"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
