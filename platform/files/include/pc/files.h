// Files on DOS paths that survive a crash or a power cut, and the lock that
// programs sharing them take.
//
// replace_file() rewrites a file whole without ever leaving it half written;
// the syncs force bytes and names onto the disk; lock_files() keeps the other
// programs out while one reads, checks and writes the files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace pc {

// What keeps new files out of the folder `dos_folder`, for a message that
// names the real cause: the host folder and the error (ENOENT, ENOTDIR,
// EACCES, EROFS, ...). For drive K with no folder at all, the folder it
// would have (`drive` true) and why it could not be made. Nothing when files
// can be made there, or when the path is refused for leaving its drive.
struct FolderTrouble {
    std::string host_folder;
    int error = 0;
    bool drive = false;
};
std::optional<FolderTrouble> folder_trouble(const std::string& dos_folder);

// Whether a DOS path names a regular file (its links followed): not a folder,
// a FIFO or a device.
bool is_regular_file(const char* dos_path);

// Replaces a file whole with what `write` puts in the stream (false from it
// is a failure), so that the name holds the old content or the whole new one
// at every instant: an unnamed new file in the same folder is written and
// synced, then linked under a hidden name and renamed over the old file, and
// the folder synced; a crash can leave a stray name only between the link and
// the rename. The new file keeps the old one's rights (0666 less the umask
// for a new one). False, the old file untouched and nothing left behind, when
// the path is refused, the file is read-only or any step fails; false too
// when only the last step, the folder's sync, fails: the new content is then
// in place but may not survive a power cut.
bool replace_file(const char* dos_path, const std::function<bool(std::FILE*)>& write);
bool replace_file(const char* dos_path, const void* bytes, std::size_t size);
// Puts the whole file `new_dos_path` (written and synced by the caller, in
// the same folder) in the place of `dos_path` by one rename, on the terms of
// replace_file(): refused, both files untouched, when a path is refused or
// `dos_path` is read-only; the file keeps the rights of the one it replaces.
// The folder is not synced: sync_folder() after it makes the change durable,
// together with any other change of names made meanwhile.
bool replace_with(const char* dos_path, const char* new_dos_path);
// Removes the hidden copies a replace_file() of `dos_path` leaves when its
// process dies between the link and the rename (or, where a folder keeps no
// unnamed files, while writing): the regular files of the file's folder named
// "." + its name + "." + six letters or digits, and nothing else. Call it only
// while no other process can be replacing that file (under the files' lock).
void remove_replace_leftovers(const char* dos_path);

// The size of a file in bytes; -1 when it does not exist or the path is refused.
long long file_size(const char* dos_path);
// Cuts a file to its first `size_bytes` bytes and forces the cut onto the disk.
bool truncate(const char* dos_path, long long size_bytes);
// Flushes a stream and forces its bytes onto the disk.
bool sync_file(std::FILE* stream);
// Forces the entries of the folder holding a DOS path (files created,
// renamed or deleted there) onto the disk.
bool sync_folder(const char* dos_path);

// Why a FileLock is not held. Only `busy` is a wait that ran out; every
// other cause is one no wait mends, and a program must not go on as if the
// files were its own.
enum class LockFailure {
    none,          // held
    busy,          // another program held it for the whole wait
    not_a_file,    // the lock file's name is a folder, a link or another non-regular file
    no_permission, // the lock file cannot be opened for writing, nor made (rights, a read-only disk)
    no_drive,      // the path names no file of a mapped drive
    error,         // any other failure of the system (out of descriptors, an I/O error)
};

// A program's words for why its lock was not taken, a text a cause, written
// as a table: LockTexts{.not_a_file = "...", .other = "..."}. A cause given
// no text of its own is said with `other`.
struct LockTexts {
    const char* busy = nullptr;
    const char* not_a_file = nullptr;
    const char* no_permission = nullptr;
    const char* no_drive = nullptr;
    const char* other = nullptr; // `error`, and each cause above left without a text

    // The words for `failure`.
    constexpr const char* text(LockFailure failure) const {
        const char* own = failure == LockFailure::busy            ? busy
                          : failure == LockFailure::not_a_file    ? not_a_file
                          : failure == LockFailure::no_permission ? no_permission
                          : failure == LockFailure::no_drive      ? no_drive
                                                                  : nullptr;
        return own ? own : other;
    }
};

// An exclusive advisory lock that the programs sharing a set of files hold
// around each step that reads, checks and writes them. It is dropped when the
// object goes or the process ends, however it ends.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), failure_(std::exchange(other.failure_, LockFailure::error)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        if (this != &other) {
            release();
            fd_ = std::exchange(other.fd_, -1);
            failure_ = std::exchange(other.failure_, LockFailure::error);
        }
        return *this;
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    bool held() const { return fd_ >= 0; }
    // Why it was not taken; `none` while held.
    LockFailure failure() const { return held() ? LockFailure::none : failure_; }
    // Drops the lock (the record lock natively, the Web Lock in a page).
    void release();

private:
    friend FileLock lock_files(const char* dos_lock_path, int wait_ms);
    friend class LockLoan;
    // Held through `fd` (a descriptor natively, a hold's number in a page),
    // or not held (-1) for `failure`.
    FileLock(int fd, LockFailure failure) : fd_(fd), failure_(failure) {}
    int fd_ = -1;
    LockFailure failure_ = LockFailure::error;
};

// Takes the lock kept on the file `dos_lock_path` (created when missing),
// waiting up to `wait_ms` of real time while another process holds it. The
// wait is in the kernel's queue, not a poll: a holder that lets go hands the
// lock to a waiter at once, so a program that takes the lock again soon
// after never keeps the others out. Not held when the time ran out (`busy`)
// or the lock file cannot be used (failure() says why). In a program started
// under a LockLoan of that same lock file, it is the lender's lock, taken
// over at once.
FileLock lock_files(const char* dos_lock_path, int wait_ms);

// While it lives, the programs this process starts (system()) run under its
// hold on `lock`: they inherit the locked file description, named by an
// environment entry, and their own lock_files() on the same lock file takes
// that one instead of waiting for the parent that waits for them. A child
// checks that the descriptor really is that lock file; anything else is
// ignored and the lock taken as usual.
class LockLoan {
public:
    explicit LockLoan(const FileLock& lock);
    LockLoan(const LockLoan&) = delete;
    LockLoan& operator=(const LockLoan&) = delete;
    ~LockLoan();

private:
    int fd_ = -1;
};

} // namespace pc
