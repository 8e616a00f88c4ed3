// The files lock between processes: one holder at a time, a bounded wait that
// gives up, a holder that dies drops it, a lock lent to children, and a link
// in place of the lock file never followed.
#include "pc/dos.h"
#include "pc/files.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
    pc::FileLock refused = pc::lock_files(kLock, 200);
    EXPECT_FALSE(refused.held());
    EXPECT_EQ(refused.failure(), pc::LockFailure::busy);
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

TEST_F(FilesLock, AnUnmappedDriveIsNeverLocked) {
    EXPECT_EQ(pc::lock_files("q:\\datos.lck", 0).failure(), pc::LockFailure::no_drive);
}

// A lock file that cannot be used is no busy lock: it is refused at once,
// whatever the wait, with its cause, and nothing is made in its place.
TEST_F(FilesLock, ALockFileThatCannotBeUsedIsRefusedAtOnceWithItsCause) {
    const fs::path lck = root / "files" / "datos.lck";
    struct Case {
        const char* name;
        std::function<void()> make;
        pc::LockFailure failure;
    };
    const std::vector<Case> cases = {
        {"folder", [&] { fs::create_directory(lck); }, pc::LockFailure::not_a_file},
        {"dangling link", [&] { fs::create_symlink("nada", lck); }, pc::LockFailure::not_a_file},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(lck.c_str(), 0666), 0); }, pc::LockFailure::not_a_file},
        {"read-only file",
         [&] {
             testsupport::write_file(lck, std::string_view(""));
             fs::permissions(lck, fs::perms::owner_read);
         },
         pc::LockFailure::no_permission},
    };
    for (const Case& c : cases) {
        if (c.failure == pc::LockFailure::no_permission && ::geteuid() == 0) continue; // root writes anyway
        fs::remove_all(lck);
        c.make();
        auto start = std::chrono::steady_clock::now();
        pc::FileLock lock = pc::lock_files(kLock, 2000);
        EXPECT_FALSE(lock.held()) << c.name;
        EXPECT_EQ(lock.failure(), c.failure) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << c.name;
        EXPECT_FALSE(fs::exists(root / "files" / "nada")) << c.name;
        if (c.failure == pc::LockFailure::no_permission) fs::permissions(lck, fs::perms::owner_all);
    }
}

// A holder that takes the lock again a moment after each step (as a program
// adding clients one after another does) still lets a waiter in: the wait
// is granted when the holder lets go, not found by a poll that mostly comes
// while the lock is held. Each refusal would mean the lock was never free
// for the whole wait.
TEST_F(FilesLock, AWaiterGetsTheLockBetweenAnotherHoldersSteps) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        bool told = false;
        for (;;) {
            pc::FileLock lock = pc::lock_files(kLock, 10000);
            if (!told) {
                (void)!::write(ready[1], "y", 1);
                told = true;
            }
            ::usleep(5000); // the step
            lock.release();
            ::usleep(200); // the program between its steps
        }
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        pc::FileLock lock = pc::lock_files(kLock, 300);
        if (!lock.held()) ++refused;
    }
    end(pid);
    EXPECT_EQ(refused, 0);
}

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

// A program's texts for a lock not taken: each cause its own text, and a
// cause left without one (as `none` and `error` always are) the general one.
TEST(LockTexts, EachCauseItsOwnTextElseTheGeneralOne) {
    constexpr pc::LockTexts every{.busy = "busy",
                                  .not_a_file = "file",
                                  .no_permission = "rights",
                                  .no_drive = "drive",
                                  .other = "other"};
    constexpr pc::LockTexts some{.no_permission = "rights", .other = "other"};
    struct Case {
        pc::LockFailure failure;
        std::string_view every, some;
    };
    const Case cases[] = {
        {pc::LockFailure::busy, "busy", "other"},
        {pc::LockFailure::not_a_file, "file", "other"},
        {pc::LockFailure::no_permission, "rights", "rights"},
        {pc::LockFailure::no_drive, "drive", "other"},
        {pc::LockFailure::error, "other", "other"},
        {pc::LockFailure::none, "other", "other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(every.text(c.failure), c.every) << c.every;
        EXPECT_EQ(some.text(c.failure), c.some) << c.every;
    }
}

} // namespace
