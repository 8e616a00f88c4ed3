// What the browser's C library does differently from Linux, mended for every
// program of the browser build (linked with the display, which all of them
// use):
// - a sleep yields to the page (Asyncify) instead of spinning, so the page
//   keeps drawing and delivering keys while a program waits;
// - new files get the usual rights: the library starts with umask 0777,
//   which would save every file with mode 0;
// - rename without replacing (renameat2 RENAME_NOREPLACE), which it lacks;
//   a program runs alone in its page, so a check then a rename is enough.
// - syncing a file (fsync, fdatasync) writes drive K to IndexedDB and waits
//   until IndexedDB has it, so a change a program confirmed survives a
//   closed tab; the library's own fsync does nothing.
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// clang-format off
// Every mounted drive to IndexedDB; 0 when IndexedDB refused.
EM_ASYNC_JS(int, web_drive_store, (), {
    return await new Promise(function(resolve) {
        FS.syncfs(false, function(err) { resolve(err ? 0 : 1); });
    });
});
// While the page keeps a program's work as it goes away (web_page_save), a
// sync is left to the page, which writes the drive at once after it.
EM_JS(int, web_page_saving, (), { return Module.dalventSaving ? 1 : 0; });
// clang-format on

namespace {

[[gnu::constructor]] void usual_rights() { ::umask(022); }

void sleep_ns(double ns) {
    // Whole milliseconds, rounded up: a short sleep still lets the page run.
    emscripten_sleep(static_cast<unsigned>(std::ceil(ns / 1e6)));
}

} // namespace

extern "C" {

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= 1000000000L) {
        errno = EINVAL;
        return -1;
    }
    sleep_ns(double(request->tv_sec) * 1e9 + double(request->tv_nsec));
    if (remaining) *remaining = timespec{};
    return 0;
}

int usleep(useconds_t us) {
    sleep_ns(double(us) * 1e3);
    return 0;
}

int fsync(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1; // errno EBADF
    if (!web_page_saving() && !web_drive_store()) {
        errno = EIO;
        return -1;
    }
    return 0;
}

int fdatasync(int fd) { return fsync(fd); }

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    if (flags & ~1u) { // only RENAME_NOREPLACE is known
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    if ((flags & 1u) && ::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(from_dir, from, to_dir, to);
}

} // extern "C"
