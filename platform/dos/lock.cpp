// The lock that programs sharing a drive's files take before a step that
// reads, checks and writes them. Start reading at lock_files().
//
// It is a POSIX record lock (fcntl) on a small file beside the data: the
// kernel drops it when the process ends, however it ends, so a crash never
// leaves the files locked, and record locks also hold between the machines
// that share a folder over NFS. The lock is taken on an open file description
// of its own (F_OFD_SETLK), so closing some other descriptor of the same
// file in this process never drops it by accident.
#include "pc/dos.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pc {
namespace {

bool try_lock(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // start 0, length 0: the whole file
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

} // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_); // closing the description drops its lock
    fd_ = -1;
}

FileLock lock_files(const char* dos_lock_path, int wait_ms) {
    FileLock lock;
    std::string path = host_path(dos_lock_path);
    if (path.empty()) return lock;
    mode_t mask = ::umask(0);
    ::umask(mask);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666 & ~mask);
    if (fd < 0) return lock;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (try_lock(fd)) {
            lock.fd_ = fd;
            return lock;
        }
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return lock;
}

} // namespace pc
