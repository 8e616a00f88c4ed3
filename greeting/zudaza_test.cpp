// The greeting is exactly ten bytes, to a pipe and to a file alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string zudaza = std::string(SUITE_BIN_DIR) + "/zudaza";

TEST(Zudaza, WritesHolaMundoWithNoLineEnd) {
    std::FILE* pipe = popen(zudaza.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[64];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, "Hola Mundo");
}

TEST(Zudaza, RedirectedToAFileGivesTheSameTenBytes) {
    auto path = std::filesystem::temp_directory_path() / "zudaza_out.txt";
    ASSERT_EQ(std::system((zudaza + " > " + path.string()).c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Hola Mundo");
    std::filesystem::remove(path);
}

} // namespace
