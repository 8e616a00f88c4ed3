// VORLAX run as a program: what it prints on each stream and how it ends, for
// the drivers a PC may have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome vorlax(const std::string& settings) {
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "vorlax.out", err = dir + "vorlax.err";
    const std::string command = "env -u VPC_XMS_KB -u VPC_XMS_TEST_CORRUPT " + settings +
                                " " SUITE_BIN_DIR "/VORLAX >" + out + " 2>" + err;
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

const std::string banner_end = "\n\nTesting interface library...\n\n";

TEST(Vorlax, ReportsEachDriverAsItShould) {
    const struct {
        const char* settings;
        int status;
        const char* after_banner;
        const char* err;
    } runs[] = {
        {"", 0,
         "15728640 contiguous bytes available\n"
         "15728640 bytes available\n"
         "Extended Memory Interface Library tested okay\n",
         ""},
        {"VPC_XMS_KB=0", 1, "", "HIMEM not installed.\n"},
        {"VPC_XMS_KB=3", 255,
         "3072 contiguous bytes available\n"
         "3072 bytes available\n"
         "Memory not available\n",
         ""},
        {"VPC_XMS_KB=65535", 0,
         "67107840 contiguous bytes available\n"
         "67107840 bytes available\n"
         "Extended Memory Interface Library tested okay\n",
         ""},
        // Bytes 8 (lowest of the value 2) and 4003 (highest of 1000) come back inverted.
        {"VPC_XMS_KB=64 VPC_XMS_TEST_CORRUPT=8,4003", 0,
         "65536 contiguous bytes available\n"
         "65536 bytes available\n"
         "No good at cnt = 2, test = 253\n"
         "No good at cnt = 1000, test = -16776216\n"
         "Extended Memory Interface Library tested okay\n",
         ""},
    };
    for (const auto& r : runs) {
        Outcome run = vorlax(r.settings);
        EXPECT_EQ(run.status, r.status) << r.settings;
        EXPECT_EQ(run.err, r.err) << r.settings;
        EXPECT_EQ(run.out.rfind("VORLAX: Extended Memory Interface Library Test Program\n", 0), 0u)
            << r.settings;
        size_t end = run.out.find(banner_end);
        ASSERT_NE(end, std::string::npos) << r.settings << "\n" << run.out;
        EXPECT_EQ(run.out.substr(end + banner_end.size()), r.after_banner) << r.settings;
    }
}

} // namespace
