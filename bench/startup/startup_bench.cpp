// How long each program takes from exec to its end, and its peak memory,
// each run paired with /bin/true started the same way in the same loop so
// that both see the same load on the machine.
//
// Console programs run straight through: zunda with nothing to merge, ordena
// with no file, VORLAX, qorlink with no arguments. Window programs run
// headless with no keys, so they end at their first key wait (writing their
// exit.png, as every headless run does).
//
// Time is the program's; true_ms is /bin/true's, ratio the one over the
// other, and max_rss_MiB the largest resident set the program reached.
#include "scratch_drive.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long max_rss_kib = 0;
    bool ended = false; // exited by itself (any status), not killed or never started
};

// The runner process, started once with the programs' settings in its
// environment; it runs one program for each line written to it.
class Runner {
public:
    Runner() {
        std::vector<std::string> strings;
        for (char** e = environ; *e; ++e) strings.emplace_back(*e);
        for (const char* setting : {"VPC_DISPLAY=headless", "VPC_SPEED=instant"})
            strings.emplace_back(setting);
        strings.push_back("VPC_DRIVE_K=" + scratch_.path().string());
        strings.push_back("VPC_SHOTS=" + scratch_.path().string());
        std::vector<char*> envp;
        for (auto& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);

        int to[2], from[2];
        // Close-on-exec, so that neither the runner nor its programs hold the
        // benchmark's ends (the runner sees the end of its input).
        if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, to[0], 0);
        posix_spawn_file_actions_adddup2(&files, from[1], 1);
        std::string path = STARTUP_RUNNER;
        char* argv[] = {path.data(), nullptr};
        bool started = posix_spawn(&pid_, path.c_str(), &files, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&files);
        close(to[0]);
        close(from[1]);
        if (!started) {
            close(to[1]);
            close(from[0]);
            return;
        }
        requests_ = fdopen(to[1], "w");
        answers_ = fdopen(from[0], "r");
    }
    ~Runner() {
        if (requests_) std::fclose(requests_); // the runner ends at the end of its input
        if (answers_) std::fclose(answers_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    Run run(const std::string& program) {
        Run r;
        if (!requests_ || !answers_) return r;
        std::fprintf(requests_, "%s\n", program.c_str());
        std::fflush(requests_);
        long long ns = 0;
        long rss = 0;
        int status = -1;
        if (std::fscanf(answers_, "%lld %ld %d", &ns, &rss, &status) != 3) return r;
        r.seconds = double(ns) / 1e9;
        r.max_rss_kib = rss;
        r.ended = status >= 0;
        return r;
    }

private:
    // The drive K and the snapshot folder of every run: empty, so zunda finds
    // nothing to merge and ordena no file.
    bench::ScratchDrive scratch_{"bench_startup_"};
    pid_t pid_ = -1;
    std::FILE* requests_ = nullptr;
    std::FILE* answers_ = nullptr;
};

Runner& runner() {
    static Runner r;
    return r;
}

void start_up(benchmark::State& state, const char* name) {
    const std::string program = std::string(SUITE_BIN_DIR "/") + name;
    double program_s = 0, true_s = 0;
    long max_rss_kib = 0;
    for (auto _ : state) {
        Run baseline = runner().run("/bin/true");
        Run r = runner().run(program);
        if (!baseline.ended || !r.ended) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
        state.SetIterationTime(r.seconds);
        program_s += r.seconds;
        true_s += baseline.seconds;
        max_rss_kib = std::max(max_rss_kib, r.max_rss_kib);
    }
    bench::against_yardstick(state, "true_ms", 1e3, program_s, true_s);
    state.counters["max_rss_MiB"] = double(max_rss_kib) / 1024;
}

} // namespace

BENCHMARK_CAPTURE(start_up, zunda, "zunda")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, ordena, "ordena")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, VORLAX, "VORLAX")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, qorlink, "qorlink")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, veltris, "veltris")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, lexaro, "lexaro")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, kobran4, "kobran4")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, pindor, "pindor")->UseManualTime()->Unit(benchmark::kMillisecond);
