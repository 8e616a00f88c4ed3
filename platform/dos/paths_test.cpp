// The drive mapping: names ignoring case, new names in lower case, and no way
// out of the drive's folder.
#include "pc/dos.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testsupport::read_text;
using testsupport::write_file;

class DrivePaths : public ::testing::Test {
protected:
    void SetUp() override {
        drive = root / "k";
        fs::create_directories(drive / "Files");
        outside = root / "outside.txt";
        write_file(outside, "secret");
        write_file(drive / "Files" / "CLIENTES.DAT", "master");
        ::setenv("VPC_DRIVE_K", drive.c_str(), 1);
        ::unsetenv("VPC_DRIVE_Q");
    }

    testsupport::Scratch scratch{"dos_paths"};
    // Initialised from scratch, so it has to stay declared after it; drive and outside are filled
    // in by SetUp().
    fs::path root = scratch.path(), drive, outside;
};

TEST_F(DrivePaths, RefusesEveryWayOutAsNotFound) {
    fs::create_symlink(outside, drive / "Files" / "link_out");
    // This link leads to the drive's parent, where outside.txt does exist, so k:\fuera\outside.txt
    // is refused for leaving the folder and not for naming a missing file.
    fs::create_directory_symlink(root, drive / "Fuera");
    const char* escapes[] = {
        "k:\\..\\outside.txt",
        "k:\\files\\..\\..\\outside.txt",
        "k:/files/../../outside.txt",
        "k:\\files\\link_out",
        "k:\\files\\LINK_OUT",    // found by a match ignoring case
        "k:\\fuera\\outside.txt", // through a folder that is a link
        "/etc/passwd",
        "\\etc\\passwd",
        "q:\\files\\clientes.dat", // unmapped drive
        "",
    };
    // Names longer than the host can hold, one or all together, are no file.
    const std::string too_long = "k:\\files\\" + std::string(300, 'a'), too_deep = [] {
        // Each 200-letter name fits NAME_MAX (255 on Linux), but 40 of them with separators take
        // 40 * 201 = 8040 bytes, past PATH_MAX (4096), so only the check on the finished path
        // refuses it.
        std::string p = "k:";
        for (int i = 0; i < 40; ++i) p += "\\" + std::string(200, 'd');
        return p;
    }();
    for (const std::string& path : {too_long, too_deep}) {
        errno = 0;
        EXPECT_EQ(pc::host_path(path), "");
        EXPECT_EQ(errno, ENOENT);
    }
    for (const char* path : escapes) {
        errno = 0;
        EXPECT_EQ(pc::host_path(path), "") << path;
        // Cleared again because host_path() has just set it: the ENOENT checked below must come
        // from fopen().
        errno = 0;
        EXPECT_EQ(pc::fopen(path, "rb"), nullptr) << path;
        EXPECT_EQ(errno, ENOENT) << path;
        EXPECT_FALSE(pc::exists(path)) << path;
    }
    EXPECT_EQ(read_text(outside), "secret");
}

TEST_F(DrivePaths, MatchesNamesIgnoringCaseAndCreatesInLowerCase) {
    // Both links end inside the drive, so host_path() works out their real place and
    // stays_inside() accepts it.
    fs::create_symlink(drive / "Files" / "CLIENTES.DAT", drive / "Files" / "link_in");
    fs::create_directory_symlink(drive / "Files", drive / "Enlace");
    for (const char* path :
         {"k:\\files\\clientes.dat", "K:\\FILES\\Clientes.Dat", "k:/files/clientes.dat",
          "k:\\files\\.\\\\clientes.dat", "k:\\files\\link_in", "k:\\ENLACE\\clientes.dat"}) {
        std::FILE* f = pc::fopen(path, "rb");
        ASSERT_NE(f, nullptr) << path;
        // One byte more than is read, so the zero left at the end closes the string.
        char buffer[7] = {};
        EXPECT_EQ(std::fread(buffer, 1, 6, f), 6u);
        EXPECT_STREQ(buffer, "master");
        std::fclose(f);
    }
    // FILES takes the existing folder's spelling, Files; Nuevo.MOV matches no entry and becomes
    // nuevo.mov.
    std::FILE* f = pc::fopen("K:\\FILES\\Nuevo.MOV", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(drive / "Files" / "nuevo.mov"));
    EXPECT_TRUE(pc::exists("k:\\files\\NUEVO.mov"));
    // A link to nothing is no file.
    fs::create_symlink(drive / "Files" / "gone.dat", drive / "Files" / "dangling");
    // host_path() finds the link itself, but the stat() in exists() follows it and fails.
    EXPECT_FALSE(pc::exists("k:\\files\\dangling"));
}

TEST_F(DrivePaths, RenameNeverReplacesAndRemoveDeletes) {
    write_file(drive / "Files" / "clientes.tmp", "old");
    EXPECT_NE(pc::rename("k:\\files\\clientes.dat", "k:\\files\\clientes.tmp"), 0);
    EXPECT_EQ(read_text(drive / "Files" / "CLIENTES.DAT"), "master");
    EXPECT_EQ(read_text(drive / "Files" / "clientes.tmp"), "old");

    EXPECT_EQ(pc::remove("k:\\files\\clientes.tmp"), 0);
    EXPECT_NE(pc::remove("k:\\files\\clientes.tmp"), 0);
    // Succeeds only because the remove above freed the target name.
    EXPECT_EQ(pc::rename("k:\\files\\clientes.dat", "k:\\files\\clientes.tmp"), 0);
    EXPECT_EQ(read_text(drive / "Files" / "clientes.tmp"), "master");
    EXPECT_FALSE(pc::exists("k:\\files\\clientes.dat"));
}

} // namespace
