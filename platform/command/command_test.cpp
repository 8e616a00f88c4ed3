// The command interpreter: built-ins on DOS paths, program search, exit
// status, and what a child inherits.
#include "pc/command.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::read_text;
using testsupport::write_file;

const fs::path scratch = testsupport::process_folder("dos_command");

// The machine reads its settings once: give it a trace before its first use.
const bool traced = [] {
    ::setenv("VPC_TRACE", (scratch / "trace.txt").c_str(), 1);
    return true;
}();

void script(const fs::path& p, int status) {
    write_file(p, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
    fs::permissions(p, fs::perms::owner_all);
}

class Interpreter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(traced);
        drive = scratch / "k";
        fs::remove_all(drive);
        fs::create_directories(drive / "files");
        ::setenv("VPC_DRIVE_K", drive.c_str(), 1);
        path_dir = scratch / "path";
        fs::create_directories(path_dir);
        saved_path = std::getenv("PATH");
        ::setenv("PATH", path_dir.c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path.c_str(), 1); }

    fs::path drive, path_dir;
    std::string saved_path;
};

TEST_F(Interpreter, RenameAndDelOnDosPaths) {
    struct {
        std::vector<std::string> files; // present before, content = name
        std::string command;
        int status;
        std::vector<std::string> present, absent;
    } cases[] = {
        {{"clientes.dat"},
         "rename k:\\files\\clientes.dat clientes.tmp",
         0,
         {"clientes.tmp"},
         {"clientes.dat"}},
        {{"clientes.dat"}, "REN K:\\FILES\\CLIENTES.DAT Clientes.Tmp", 0, {"clientes.tmp"}, {"clientes.dat"}},
        {{"clientes.dat", "clientes.tmp"},
         "rename k:\\files\\clientes.dat clientes.tmp",
         1,
         {"clientes.dat", "clientes.tmp"},
         {}},
        {{}, "rename k:\\files\\clientes.dat clientes.tmp", 1, {}, {"clientes.tmp"}},
        {{"clientes.dat"}, "rename k:\\files\\clientes.dat k:\\clientes.tmp", 1, {"clientes.dat"}, {}},
        // The new name is a name only: never a way into another folder.
        {{"clientes.dat", "sub/otro"},
         "rename k:\\files\\clientes.dat sub\\clientes.tmp",
         1,
         {"clientes.dat"},
         {"sub/clientes.tmp"}},
        {{"clientes.dat"}, "rename k:\\files\\clientes.dat", 1, {"clientes.dat"}, {}},
        {{"clientes.mov"}, "del k:\\files\\clientes.mov", 0, {}, {"clientes.mov"}},
        {{}, "del k:\\files\\clientes.mov", 1, {}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(drive / "files");
        fs::create_directories(drive / "files");
        for (const auto& f : c.files) write_file(drive / "files" / f, f);
        EXPECT_EQ(pc::system(c.command.c_str()), c.status) << c.command;
        for (const auto& f : c.present)
            EXPECT_TRUE(fs::exists(drive / "files" / f)) << c.command << ": " << f;
        for (const auto& f : c.absent)
            EXPECT_FALSE(fs::exists(drive / "files" / f)) << c.command << ": " << f;
        // A failed rename leaves both files as they were.
        for (const auto& f : c.files)
            if (fs::exists(drive / "files" / f)) {
                EXPECT_EQ(read_text(drive / "files" / f), f) << c.command;
            }
    }
}

TEST_F(Interpreter, FindsProgramsInOwnFolderFirstThenAlongPath) {
    // A same-named program along PATH loses to the one beside us.
    script(path_dir / "dos_child", 42);
    script(path_dir / "PathOnly", 9);
    fs::create_directories(scratch / "here");
    fs::current_path(scratch / "here");
    script(scratch / "here" / "hereonly", 8);
    struct {
        const char* command;
        int status;
    } cases[] = {
        {"dos_child exit 5", 5},
        {"DOS_CHILD.EXE exit 6", 6},
        {"dos_child.com   exit   0", 0},
        {"pathonly", 9},
        {"PATHONLY.EXE", 9},
        {"hereonly", 127}, // the current folder is not searched
        {"no_such_program", 127},
        {"k:\\dos_child", 127},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::system(c.command), c.status) << c.command;
    EXPECT_NE(read_text(scratch / "trace.txt").value_or("").find("system dos_child exit 5 -> 5\n"),
              std::string::npos);
    // Empty entries of PATH do not stand for the current folder either.
    ::setenv("PATH", (":" + path_dir.string() + "::").c_str(), 1);
    EXPECT_EQ(pc::system("hereonly"), 127);
    EXPECT_EQ(pc::system("pathonly"), 9);
}

TEST_F(Interpreter, AProgramEndedByASignalIsNoSuccess) {
    write_file(path_dir / "killed", "#!/bin/sh\nkill -KILL $$\n");
    fs::permissions(path_dir / "killed", fs::perms::owner_all);
    EXPECT_EQ(pc::system("killed"), 128 + 9);
}

TEST_F(Interpreter, ChildNeverInheritsTheKeyScript) {
    ::setenv("VPC_KEYS", "abc", 1);
    EXPECT_EQ(pc::system("dos_child env VPC_KEYS"), 0);
    EXPECT_EQ(pc::system("dos_child env VPC_DISPLAY"), 1); // the rest comes along
    EXPECT_EQ(pc::system("dos_child env VPC_DRIVE_K"), 1);
    ::unsetenv("VPC_KEYS");
}

} // namespace
