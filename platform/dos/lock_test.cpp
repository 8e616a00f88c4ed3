// The files lock between processes: one holder at a time, a bounded wait that
// gives up, a holder that dies drops it, a lock lent to children, and a link
// in place of the lock file never followed.
#include "pc/dos.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kLock = "k:\\files\\datos.lck";

class FilesLock : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "files");
        ::setenv("VPC_DRIVE_K", root.c_str(), 1);
    }

    // A child process that takes the lock, tells through a pipe, and then
    // holds it until killed.
    pid_t holder() {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            pc::FileLock lock = pc::lock_files(kLock, 0);
            char c = lock.held() ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            for (;;) ::pause();
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
        return pid;
    }

    static void end(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    testsupport::Scratch root_{"lock"};
    const std::filesystem::path& root = root_.path();
};

TEST_F(FilesLock, OneHolderAtATimeAndAKilledHolderDropsIt) {
    pid_t pid = holder();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pc::lock_files(kLock, 200).held());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    end(pid);
    EXPECT_TRUE(pc::lock_files(kLock, 0).held());
}

TEST_F(FilesLock, ReleasedWhenTheObjectGoes) {
    {
        pc::FileLock first = pc::lock_files(kLock, 0);
        ASSERT_TRUE(first.held());
        pc::FileLock moved = std::move(first);
        EXPECT_TRUE(moved.held());
        // A second description in the same process is refused too.
        EXPECT_FALSE(pc::lock_files(kLock, 0).held());
    }
    EXPECT_TRUE(pc::lock_files(kLock, 0).held());
}

// Whether a forked child of this process gets the lock without waiting,
// `times` times over, letting it go in between (a child that locks its files
// for each of its steps).
bool child_gets_it(int times = 1) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; i < times; ++i)
            if (!pc::lock_files(kLock, 0).held()) ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FilesLock, ALentLockIsTheChildsAndOnlyWhileLent) {
    pc::FileLock lock = pc::lock_files(kLock, 0);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(child_gets_it());
    {
        pc::LockLoan loan(lock);
        EXPECT_TRUE(child_gets_it());
        EXPECT_TRUE(child_gets_it());  // the first child letting go left it lent
        EXPECT_TRUE(child_gets_it(3)); // and so does a child letting go of its own
        // The lent descriptor's number with anything after it names nothing.
        std::string lent = std::getenv("DALVENT_LOCK_FD");
        ::setenv("DALVENT_LOCK_FD", (lent + "x").c_str(), 1);
        EXPECT_FALSE(child_gets_it());
        ::setenv("DALVENT_LOCK_FD", lent.c_str(), 1);
    }
    // The loan over, the lender still holds the lock.
    EXPECT_EQ(std::getenv("DALVENT_LOCK_FD"), nullptr);
    EXPECT_FALSE(child_gets_it());
}

TEST_F(FilesLock, ADescriptorThatIsNotTheLockFileIsIgnored) {
    pc::FileLock lock = pc::lock_files(kLock, 0);
    ASSERT_TRUE(lock.held());
    // Another file, and values that name no descriptor at all: the child
    // takes the lock as usual, and so waits for it.
    testsupport::write_file(root / "files" / "otro", std::string_view("x"));
    // Open for writing, so that a lock on it could be taken.
    int other = ::open((root / "files" / "otro").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    for (const std::string& value :
         {std::to_string(other), std::string("999"), std::string("-1"), std::string("3x")}) {
        ::setenv("DALVENT_LOCK_FD", value.c_str(), 1);
        EXPECT_FALSE(child_gets_it()) << value;
    }
    ::unsetenv("DALVENT_LOCK_FD");
    ::close(other);
    lock.release();
    ::setenv("DALVENT_LOCK_FD", "999", 1);
    EXPECT_TRUE(child_gets_it());
    ::unsetenv("DALVENT_LOCK_FD");
}

// A link where the lock file should be is never followed: not even one that
// names a file of the drive's folder, and no file is made where it points.
TEST_F(FilesLock, ALinkInPlaceOfTheLockFileIsNeverFollowed) {
    std::filesystem::create_symlink("made.lck", root / "files" / "datos.lck");
    EXPECT_FALSE(pc::lock_files(kLock, 0).held());
    EXPECT_FALSE(std::filesystem::exists(root / "files" / "made.lck"));
}

TEST_F(FilesLock, AnUnmappedDriveIsNeverLocked) { EXPECT_FALSE(pc::lock_files("q:\\datos.lck", 0).held()); }

// A program started while the lock is held, without a loan, gets nothing
// of it: once the holder lets go, the lock is free although that program
// still runs.
TEST_F(FilesLock, AChildNotLentTheLockHoldsNothingOfIt) {
    pc::FileLock lock = pc::lock_files(kLock, 0);
    ASSERT_TRUE(lock.held());
    // The pipe closes in the child when it starts the program (close on exec).
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    char c;
    EXPECT_EQ(::read(started[0], &c, 1), 0);
    ::close(started[0]);
    lock.release();
    EXPECT_TRUE(pc::lock_files(kLock, 0).held());
    end(pid);
}

} // namespace
