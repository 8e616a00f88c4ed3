// The drive mapping: names ignoring case, new names in lower case, and no way
// out of the drive's folder.
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DrivePaths : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("dos_paths_" + std::to_string(::getpid()));
        fs::remove_all(root);
        drive = root / "k";
        fs::create_directories(drive / "Files");
        outside = root / "outside.txt";
        write(outside, "secret");
        write(drive / "Files" / "CLIENTES.DAT", "master");
        ::setenv("VPC_DRIVE_K", drive.c_str(), 1);
        ::unsetenv("VPC_DRIVE_Q");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root, drive, outside;
};

TEST_F(DrivePaths, RefusesEveryWayOutAsNotFound) {
    fs::create_symlink(outside, drive / "Files" / "link_out");
    const char* escapes[] = {
        "k:\\..\\outside.txt",
        "k:\\files\\..\\..\\outside.txt",
        "k:/files/../../outside.txt",
        "k:\\files\\link_out",
        "/etc/passwd",
        "\\etc\\passwd",
        "q:\\files\\clientes.dat", // unmapped drive
        "",
    };
    for (const char* path : escapes) {
        errno = 0;
        EXPECT_EQ(pc::host_path(path), "") << path;
        errno = 0;
        EXPECT_EQ(pc::fopen(path, "rb"), nullptr) << path;
        EXPECT_EQ(errno, ENOENT) << path;
        EXPECT_FALSE(pc::exists(path)) << path;
    }
    EXPECT_EQ(read(outside), "secret");
}

TEST_F(DrivePaths, MatchesNamesIgnoringCaseAndCreatesInLowerCase) {
    fs::create_symlink(drive / "Files" / "CLIENTES.DAT", drive / "Files" / "link_in");
    for (const char* path : {"k:\\files\\clientes.dat", "K:\\FILES\\Clientes.Dat", "k:/files/clientes.dat",
                             "k:\\files\\.\\\\clientes.dat", "k:\\files\\link_in"}) {
        std::FILE* f = pc::fopen(path, "rb");
        ASSERT_NE(f, nullptr) << path;
        char buffer[7] = {};
        EXPECT_EQ(std::fread(buffer, 1, 6, f), 6u);
        EXPECT_STREQ(buffer, "master");
        std::fclose(f);
    }
    std::FILE* f = pc::fopen("K:\\FILES\\Nuevo.MOV", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(drive / "Files" / "nuevo.mov"));
    EXPECT_TRUE(pc::exists("k:\\files\\NUEVO.mov"));
}

TEST_F(DrivePaths, RenameNeverReplacesAndRemoveDeletes) {
    write(drive / "Files" / "clientes.tmp", "old");
    EXPECT_NE(pc::rename("k:\\files\\clientes.dat", "k:\\files\\clientes.tmp"), 0);
    EXPECT_EQ(read(drive / "Files" / "CLIENTES.DAT"), "master");
    EXPECT_EQ(read(drive / "Files" / "clientes.tmp"), "old");

    EXPECT_EQ(pc::remove("k:\\files\\clientes.tmp"), 0);
    EXPECT_NE(pc::remove("k:\\files\\clientes.tmp"), 0);
    EXPECT_EQ(pc::rename("k:\\files\\clientes.dat", "k:\\files\\clientes.tmp"), 0);
    EXPECT_EQ(read(drive / "Files" / "clientes.tmp"), "master");
    EXPECT_FALSE(pc::exists("k:\\files\\clientes.dat"));
}

} // namespace
