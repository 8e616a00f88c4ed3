// Every program's standard streams: output that cannot be written (a full
// disk) fails the program at exit, GNU style, whatever it was doing, and
// standard error never overtakes standard output on a shared pipe.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a program of the suite through the shell, which points its standard
// output and error where `redirect` says.
testsupport::Result run(const std::string& redirect, const std::string& program,
                        const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> sh_args = {"-c", "exec \"$0\" \"$@\" " + redirect, SUITE_BIN_DIR "/" + program};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    return testsupport::run({.program = "/bin/sh", .args = sh_args, .env = env});
}

TEST(StandardStreams, OutputThatCannotBeWrittenFailsTheProgram) {
    testsupport::Scratch scratch{"args_streams"};
    std::filesystem::create_directories(scratch / "k" / "files");
    const std::vector<std::string> env = {"VPC_DISPLAY=headless", "VPC_DRIVE_K=" + (scratch / "k").string()};
    // The reason is given when the failure is met at exit; a program that
    // flushed its output before (the console programs) only knows it failed.
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"zudaza", {}, "zudaza: write error: No space left on device\n"},
        {"VORLAX", {}, "VORLAX: write error\n"},
        {"qorlink", {"--version"}, "qorlink: write error: No space left on device\n"},
        // "No hay movimientos.", then the normal end, status 0 until now.
        {"zunda", {}, "zunda: error de escritura\n"},
        {"veltris", {"--help"}, "veltris: error de escritura: No space left on device\n"},
    };
    for (const auto& c : cases) {
        auto r = run(">/dev/full", c.program, c.args, env);
        EXPECT_EQ(r.status, 1) << c.program;
        EXPECT_EQ(r.err, c.message) << c.program;
    }
}

// VORLAX's banner, then its error, in the order written, on one pipe.
TEST(StandardStreams, OutputComesOutBeforeTheErrorWrittenAfterIt) {
    auto r = run("2>&1", "VORLAX", {}, {"VPC_DISPLAY=headless", "VPC_XMS_KB=0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "VORLAX: Extended Memory Interface Library Test Program\n"
                     "Copyright (c) DALVENT, Software.\n"
                     "Free software of the DALVENT suite, shared under the suite's licence.\n\n"
                     "Testing interface library...\n\n"
                     "HIMEM not installed.\n");
}

} // namespace
