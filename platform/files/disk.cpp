// The few disk operations the programs need beyond fopen and rename, on DOS
// paths: a file's size and kind, a cut that reaches the disk, the syncs that
// make a file's bytes and a folder's entries survive a power failure, and
// what keeps new files out of a folder.
#include "pc/files.h"

#include "pc/dos.h"
#include "pc/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {

long long file_size(const char* dos_path) {
    std::string host = host_path(dos_path);
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool truncate(const char* dos_path, long long size_bytes) {
    std::string host = host_path(dos_path);
    if (host.empty() || size_bytes < 0) return false;
    // Not waiting for a FIFO's reader: only a regular file is cut.
    int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ok = ok && ::ftruncate(fd, static_cast<off_t>(size_bytes)) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool sync_file(std::FILE* stream) { return std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0; }

bool sync_folder(const char* dos_path) {
    std::string host = host_path(dos_path);
    if (host.empty()) return false;
    std::string folder = std::filesystem::path(host).parent_path().string();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool is_regular_file(const char* dos_path) {
    std::string host = host_path(dos_path);
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FolderTrouble> folder_trouble(const std::string& dos_folder) {
    std::string host = host_path(dos_folder);
    if (host.empty()) {
        const bool on_k = dos_folder.size() >= 2 && dos_folder[1] == ':' && (dos_folder[0] | 0x20) == 'k';
        if (!on_k || !Machine::current().drive_folder('K').empty()) return std::nullopt;
        // Drive K has no folder: its own could not be made. Trying again
        // tells why.
        fs::path k = default_drive_k();
        if (k.empty()) return std::nullopt;
        std::error_code ec;
        fs::create_directories(k / "files", ec);
        return FolderTrouble{k.string(), ec ? ec.value() : ENOENT, true};
    }
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return FolderTrouble{host, errno};
    if (!S_ISDIR(st.st_mode)) return FolderTrouble{host, ENOTDIR};
    if (::access(host.c_str(), W_OK | X_OK) != 0) return FolderTrouble{host, errno};
    return std::nullopt;
}

} // namespace pc
