// The files lock of the browser build. Start reading at lock_files().
//
// The pages of one site share drive K, so two tabs are two programs at once
// on the same files. The lock is the browser's Web Lock named after the lock
// file: the browser drops it when the page goes, however it goes, as the
// kernel drops the record lock of a process that ends. The lock file itself
// is created as on a PC, so the drive holds the same files. Each page keeps
// the drive in its memory and syncs it to IndexedDB (fsync), so taking the
// lock also loads the drive again: the other page's synced changes are seen
// as a program on a PC sees them, by reading after it has the lock.
//
// A page lends its lock to the program it runs (veltris running the sort and
// the merge in a frame of its page): the child's environment names the lock
// file, and the child's own lock_files() on that file is granted at once,
// its parent holding the lock for the whole of the child's run.
#include "pc/files.h"

#include "pc/dos.h"

#include <emscripten.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

// clang-format off
// Asks for the lock and waits in the browser's queue for it, which grants
// requests in the order they came, until `wait_ms` have passed; the id of the
// hold (at least 1), or 0 when another page kept it all that time. Without
// Web Locks (a page not served from a secure origin) there is no other page
// to share with.
EM_ASYNC_JS(int, web_lock_take, (const char* name, int wait_ms), {
    var holds = Module.dalventLocks || (Module.dalventLocks = { next: 1, release: {} });
    var id = holds.next++;
    if (!navigator.locks) return id;
    var lockName = 'dalvent:' + UTF8ToString(name);
    var options = { ifAvailable: true };
    var timer = null;
    if (wait_ms > 0) {
        var giveUp = new AbortController();
        timer = setTimeout(function() { giveUp.abort(); }, wait_ms);
        options = { signal: giveUp.signal };
    }
    var got = await new Promise(function(resolve) {
        navigator.locks.request(lockName, options, function(lock) {
            if (timer !== null) clearTimeout(timer);
            if (!lock) { resolve(false); return undefined; }
            return new Promise(function(release) { holds.release[id] = release; resolve(true); });
        }).catch(function() { resolve(false); });
    });
    return got ? id : 0;
});
// Drive K as IndexedDB has it now: what another page changed and synced
// while it held the lock; 0 when IndexedDB refused.
EM_ASYNC_JS(int, web_drive_load, (), {
    return await new Promise(function(resolve) {
        FS.syncfs(true, function(err) { resolve(err ? 0 : 1); });
    });
});
EM_JS(void, web_lock_release, (int id), {
    var holds = Module.dalventLocks;
    if (!holds || !holds.release[id]) return;
    holds.release[id]();
    delete holds.release[id];
});
// clang-format on

namespace pc {
namespace {

// The environment entry naming the lock file of a lent lock.
constexpr const char* loan_env = "DALVENT_LOCK_FD";
// A hold taken over from the parent: nothing of ours to release.
constexpr int lent_hold = 0;

// The lock file of each hold of ours, for the loans. Never destroyed: a lock
// kept in a program's static object is released while the statics go at
// exit, after a map made on first use would have gone already.
std::map<int, std::string>& hold_paths() {
    static auto* paths = new std::map<int, std::string>;
    return *paths;
}

} // namespace

void FileLock::release() {
    if (fd_ > lent_hold) {
        web_lock_release(fd_);
        hold_paths().erase(fd_);
    }
    fd_ = -1;
}

FileLock lock_files(const char* dos_lock_path, int wait_ms) {
    const std::string path = host_path(dos_lock_path);
    if (path.empty()) return {-1, LockFailure::no_drive};
    if (const char* lent = std::getenv(loan_env); lent && path == lent) return {lent_hold, LockFailure::none};
    int id = web_lock_take(path.c_str(), wait_ms);
    if (id <= 0) {
        // Held by another page, which made the lock file on its drive: here
        // too it is there, as on a PC, where both share one folder.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) ::close(fd);
        return {-1, LockFailure::busy};
    }
    // The drive loaded again first: loading drops what IndexedDB lacks.
    int fd = web_drive_load() ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666) : -1;
    if (fd < 0) {
        web_lock_release(id);
        return {-1, LockFailure::error};
    }
    ::close(fd);
    hold_paths()[id] = path;
    return {id, LockFailure::none};
}

LockLoan::LockLoan(const FileLock& lock) {
    if (!lock.held()) return;
    auto found = hold_paths().find(lock.fd_);
    if (found == hold_paths().end()) return; // itself lent: the entry is set already
    if (::setenv(loan_env, found->second.c_str(), 1) == 0) fd_ = lock.fd_;
}

LockLoan::~LockLoan() {
    if (fd_ < 0) return;
    ::unsetenv(loan_env);
}

} // namespace pc
