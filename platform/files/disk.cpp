// The few disk operations the programs need beyond fopen and rename, on DOS
// paths: a file's size, a cut that reaches the disk, and the syncs that make
// a file's bytes and a folder's entries survive a power failure.
#include "pc/dos.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace pc
