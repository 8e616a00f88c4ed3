// VORLAX run as a program: what it prints on each stream and how it ends, for
// the drivers a PC may have.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// VORLAX with `settings` (NAME=VALUE words) and no XMS settings of ours.
testsupport::Result vorlax(const std::string& settings) {
    std::vector<std::string> env{"VPC_XMS_KB", "VPC_XMS_TEST_CORRUPT"};
    std::istringstream words(settings);
    for (std::string word; words >> word;) env.push_back(word);
    return testsupport::run({.program = SUITE_BIN_DIR "/VORLAX", .env = env});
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
        testsupport::Result run = vorlax(r.settings);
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
