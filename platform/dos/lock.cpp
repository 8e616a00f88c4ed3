// The lock that programs sharing a drive's files take before a step that
// reads, checks and writes them. Start reading at lock_files().
//
// It is a POSIX record lock (fcntl) on a small file beside the data: the
// kernel drops it when the process ends, however it ends, so a crash never
// leaves the files locked, and record locks also hold between the machines
// that share a folder over NFS. The lock is taken on an open file description
// of its own (F_OFD_SETLK), so closing some other descriptor of the same
// file in this process never drops it by accident.
//
// A program that runs others while it holds the lock (veltris running the
// sort and the merge) lends it to them: the children inherit the locked
// description itself, and a lock on a description one already holds is
// granted again at once, so the child holds the very lock its parent holds.
#include "pc/dos.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pc {
namespace {

// The environment entry naming the descriptor of a lent lock.
constexpr const char* loan_env = "DALVENT_LOCK_FD";

bool try_lock(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // start 0, length 0: the whole file
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// Waits up to `wait_ms` for the lock on `fd`; false when it stays held.
bool wait_lock(int fd, int wait_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (try_lock(fd)) return true;
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A copy of the lent descriptor when the environment names one that is the
// file at `path`; -1 otherwise.
int lent_descriptor(const std::string& path) {
    const char* value = std::getenv(loan_env);
    if (!value) return -1;
    int fd = -1;
    const char* end = value + std::strlen(value);
    auto [at, error] = std::from_chars(value, end, fd);
    if (error != std::errc{} || at != end || fd < 0) return -1;
    struct stat lent {
    }, file{};
    if (::fstat(fd, &lent) != 0 || ::stat(path.c_str(), &file) != 0) return -1;
    if (!S_ISREG(lent.st_mode) || lent.st_dev != file.st_dev || lent.st_ino != file.st_ino) return -1;
    // A copy of our own, so that releasing it leaves the inherited one (and
    // the lender's hold) in place.
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

} // namespace

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_); // closing the description drops its lock
    fd_ = -1;
}

FileLock lock_files(const char* dos_lock_path, int wait_ms) {
    FileLock lock;
    std::string path = host_path(dos_lock_path);
    if (path.empty()) return lock;
    // Under a parent's loan this description already holds the lock, and
    // taking it again is granted at once. Had the parent let it go, it is
    // waited for like any other.
    if (int fd = lent_descriptor(path); fd >= 0) {
        if (wait_lock(fd, wait_ms)) {
            lock.fd_ = fd;
            return lock;
        }
        ::close(fd);
        return lock;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666 & ~mask);
    if (fd < 0) return lock;
    if (wait_lock(fd, wait_ms)) {
        lock.fd_ = fd;
        return lock;
    }
    ::close(fd);
    return lock;
}

LockLoan::LockLoan(const FileLock& lock) {
    if (!lock.held()) return;
    // A descriptor of our own without close-on-exec: it is the one children
    // inherit, and it goes when the loan ends.
    fd_ = ::fcntl(lock.fd_, F_DUPFD, 0);
    if (fd_ < 0) return;
    if (::setenv(loan_env, std::to_string(fd_).c_str(), 1) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

LockLoan::~LockLoan() {
    if (fd_ < 0) return;
    ::unsetenv(loan_env);
    ::close(fd_);
}

} // namespace pc
