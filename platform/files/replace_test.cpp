// Replacing a file whole: the new content and the old rights in place, and on
// every failure (a read-only file, a refused path, a writer or a disk that
// fails, a process killed while writing) the old file as it was. No test
// leaves anything else in the folder.
#include "pc/dos.h"
#include "pc/files.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::read_text;
using testsupport::write_file;

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "files");
        ::setenv("VPC_DRIVE_K", root.c_str(), 1);
    }

    fs::path file() const { return root / "files" / "datos.dat"; }
    static fs::perms rights(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }
    // Every name in the folder: the file itself or nothing, never a temporary.
    std::vector<std::string> entries() const { return testsupport::names_in(root / "files"); }
    static bool put(const char* path, const std::string& text) {
        return pc::replace_file(path, text.data(), text.size());
    }

    const char* path = "k:\\FILES\\DATOS.DAT";
    // Drive K is a folder of the scratch folder, so that a path out of the
    // drive still leads inside the test's own folder.
    testsupport::Scratch scratch{"dos_replace"};
    fs::path root = scratch / "k";
};

TEST_F(ReplaceFile, ReplacesWholeKeepingTheOldRights) {
    write_file(file(), "an old content, longer than the new one");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(put(path, "new"));
    EXPECT_EQ(read_text(file()), "new");
    EXPECT_EQ(rights(file()), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_TRUE(pc::replace_file(path, [](std::FILE*) { return true; })); // an empty file is a content too
    EXPECT_EQ(read_text(file()).value_or(""), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});
}

TEST_F(ReplaceFile, NewFileGetsTheUmasksRights) {
    mode_t old_mask = ::umask(027);
    bool ok = put(path, "first");
    ::umask(old_mask);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read_text(file()), "first");
    EXPECT_EQ(rights(file()), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});
}

TEST_F(ReplaceFile, RefusedPathsCreateNothing) {
    for (const char* refused : {"k:\\..\\datos.dat", "q:\\files\\datos.dat", "k:\\missing\\datos.dat"}) {
        EXPECT_FALSE(put(refused, "x")) << refused;
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(testsupport::names_in(scratch.path()), std::vector<std::string>{"k"});
}

TEST_F(ReplaceFile, ReadOnlyFileIsLeftAlone) {
    write_file(file(), "kept");
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file(), read_only);
    bool called = false;
    EXPECT_FALSE(pc::replace_file(path, [&](std::FILE*) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(read_text(file()), "kept");
    EXPECT_EQ(rights(file()), read_only);
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});
}

// A whole file put in the old one's place by its name: the old rights kept,
// the umask's for a file that did not exist, and a read-only file left alone
// with the new one beside it.
TEST_F(ReplaceFile, ReplaceWithTakesTheOldPlaceAndRights) {
    const fs::path fresh = root / "files" / "datos.new";
    const char* fresh_path = "k:\\files\\datos.new";
    const fs::perms rw_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read;

    write_file(fresh, "first");
    fs::permissions(fresh, rw_r);
    EXPECT_TRUE(pc::replace_with(path, fresh_path)); // no old file: the new one keeps its own rights
    EXPECT_EQ(read_text(file()), "first");
    EXPECT_EQ(rights(file()), rw_r);

    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    write_file(fresh, "second");
    fs::permissions(fresh, fs::perms::owner_all | fs::perms::others_all);
    EXPECT_TRUE(pc::replace_with(path, fresh_path));
    EXPECT_EQ(read_text(file()), "second");
    EXPECT_EQ(rights(file()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});

    fs::permissions(file(), read_only);
    write_file(fresh, "third");
    EXPECT_FALSE(pc::replace_with(path, fresh_path));
    EXPECT_FALSE(pc::replace_with("k:\\..\\datos.dat", fresh_path));
    EXPECT_EQ(read_text(file()), "second");
    EXPECT_EQ(rights(file()), read_only);
    EXPECT_EQ(read_text(fresh), "third");
}

TEST_F(ReplaceFile, FailuresWhileWritingKeepTheOldFile) {
    write_file(file(), "kept");

    // The writer gives up half way.
    EXPECT_FALSE(pc::replace_file(path, [](std::FILE* f) {
        std::fputs("half", f);
        return false;
    }));
    EXPECT_EQ(read_text(file()), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});

    // The disk refuses the bytes though the writer thinks all went well: the
    // stream only finds out when it is flushed.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool ok = put(path, std::string(1000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_text(file()), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});
}

TEST_F(ReplaceFile, ProcessKilledWhileWritingLeavesOnlyTheOldFile) {
    write_file(file(), "kept");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pc::replace_file(path, [](std::FILE* f) {
            std::fputs("half written", f);
            std::fflush(f);
            ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_text(file()), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"datos.dat"});
}

// Only the hidden copies a replacement of this very file leaves are removed:
// not another file's, not a longer or shorter suffix, not a folder or a link
// of that name, not the file itself.
TEST_F(ReplaceFile, LeftoversOfTheFileAloneAreRemoved) {
    write_file(file(), "the file");
    const char* removed[] = {".datos.dat.Ab3xY9", ".datos.dat.000000"};
    const char* kept[] = {".datos.dat.Ab3xY",  ".datos.dat.Ab3xY9z", ".datos.dat.Ab-xY9", "datos.dat.Ab3xY9",
                          ".otros.dat.Ab3xY9", ".datos.dat.",        ".datos.datAb3xY9z"};
    for (const char* name : removed) write_file(root / "files" / name, "a whole copy");
    for (const char* name : kept) write_file(root / "files" / name, "someone else's");
    fs::create_directory(root / "files" / ".datos.dat.folder");
    fs::create_symlink(file(), root / "files" / ".datos.dat.link00");

    pc::remove_replace_leftovers(path);

    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert(expected.end(), {"datos.dat", ".datos.dat.folder", ".datos.dat.link00"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(read_text(file()), "the file");
}

} // namespace
