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
// A wait is a blocking request (F_OFD_SETLKW) that the kernel grants the
// moment the holder lets go, so a program that takes the lock again a few
// milliseconds after each step never keeps the others out, as a poll would.
// The deadline is a timer of the waiting thread's own whose signal breaks
// the request off; it fires again every few milliseconds after the deadline,
// so one that fires just before the request starts cannot leave it waiting.
// A refusal therefore means the lock was held for the whole wait.
//
// A program that runs others while it holds the lock (veltris running the
// sort and the merge) lends it to them: the children inherit the locked
// description itself, and a lock on a description one already holds is
// granted again at once, so the child holds the very lock its parent holds.
#include "pc/files.h"

#include "pc/dos.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {
namespace {

// The environment entry naming the descriptor of a lent lock.
constexpr const char* loan_env = "DALVENT_LOCK_FD";

// The signal of the deadline's timer, and how often it fires again after
// the deadline until the wait has seen it.
const int deadline_signal = SIGRTMIN;
constexpr long refire_ns = 5'000'000;

void on_deadline(int) {}

bool lock_request(int fd, int command) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // start 0, length 0: the whole file
    return ::fcntl(fd, command, &whole) == 0;
}

bool is_busy(int error) { return error == EAGAIN || error == EACCES; }

// The deadline of one wait: while it lives, the deadline signal interrupts
// this thread's blocking calls when the time is up (and every few
// milliseconds after), with no handler's effect but that.
class Deadline {
public:
    explicit Deadline(int wait_ms) {
        struct sigaction quiet {};
        quiet.sa_handler = on_deadline; // no SA_RESTART: the blocked request ends with EINTR
        sigemptyset(&quiet.sa_mask);
        if (::sigaction(deadline_signal, &quiet, &old_action_) != 0) return;
        installed_ = true;
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, deadline_signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, &old_mask_);
        struct sigevent to_me {};
        to_me.sigev_notify = SIGEV_THREAD_ID;
        to_me.sigev_signo = deadline_signal;
        to_me._sigev_un._tid = ::gettid(); // glibc names no field for it
        if (::timer_create(CLOCK_MONOTONIC, &to_me, &timer_) != 0) return;
        armed_ = true;
        struct itimerspec when {};
        when.it_value.tv_sec = wait_ms / 1000;
        when.it_value.tv_nsec =
            static_cast<long>(wait_ms % 1000) * 1'000'000 + 1; // never all zero: that disarms
        when.it_interval.tv_nsec = refire_ns;
        if (::timer_settime(timer_, 0, &when, nullptr) != 0) {
            ::timer_delete(timer_);
            armed_ = false;
        }
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        // A signal of the timer's still on its way is delivered, to the quiet
        // handler, as the call that deletes it returns.
        if (armed_) ::timer_delete(timer_);
        if (!installed_) return;
        ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
        ::sigaction(deadline_signal, &old_action_, nullptr);
    }
    bool armed() const { return armed_; }

private:
    struct sigaction old_action_ {};
    sigset_t old_mask_{};
    timer_t timer_{};
    bool installed_ = false; // the quiet handler and the unblocked signal, to be undone
    bool armed_ = false;
};

// Waits up to `wait_ms` for the lock on `fd`: `none` when taken, `busy`
// when another description held it for the whole wait.
LockFailure wait_lock(int fd, int wait_ms) {
    if (lock_request(fd, F_OFD_SETLK)) return LockFailure::none;
    if (!is_busy(errno)) return LockFailure::error;
    if (wait_ms <= 0) return LockFailure::busy;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    Deadline timer(wait_ms);
    if (!timer.armed()) return LockFailure::error;
    for (;;) {
        if (lock_request(fd, F_OFD_SETLKW)) return LockFailure::none;
        if (errno != EINTR) return LockFailure::error;
        // Some other signal, or the deadline's.
        if (std::chrono::steady_clock::now() >= deadline) return LockFailure::busy;
    }
}

// Why the lock file could not be opened, from open()'s errno.
LockFailure open_failure(int error) {
    switch (error) {
    case ELOOP:  // a link, which is never followed
    case EISDIR: // a folder
    case ENXIO:  // a device or socket
    case ENODEV:
        return LockFailure::not_a_file;
    case EACCES:
    case EPERM:
    case EROFS:
        return LockFailure::no_permission;
    default:
        return LockFailure::error;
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
    const std::string path = host_path(dos_lock_path);
    if (path.empty()) return {-1, LockFailure::no_drive};
    // Under a parent's loan this description already holds the lock, and
    // taking it again is granted at once. Had the parent let it go, it is
    // waited for like any other.
    int fd = lent_descriptor(path);
    if (fd < 0) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        // Never blocking on a FIFO or a device put in its place.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666 & ~mask);
        if (fd < 0) return {-1, open_failure(errno)};
        struct stat file {};
        const bool known = ::fstat(fd, &file) == 0;
        if (!known || !S_ISREG(file.st_mode)) {
            ::close(fd);
            return {-1, known ? LockFailure::not_a_file : LockFailure::error};
        }
    }
    if (const LockFailure failure = wait_lock(fd, wait_ms); failure != LockFailure::none) {
        ::close(fd);
        return {-1, failure};
    }
    return {fd, LockFailure::none};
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
