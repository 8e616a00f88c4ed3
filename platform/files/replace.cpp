// Replacing a file whole: the new content goes to a file of its own in the
// same folder, reaches the disk, and only then takes the old file's name, so
// the name holds the old content or the whole new one at every instant.
// Start reading at replace_file().
//
// The new file has no name while it is written (O_TMPFILE): a process that
// dies then leaves nothing behind. It is linked under a hidden name just
// before the rename, the one instant a crash can leave an entry, and then a
// whole file. File systems without unnamed files get a hidden named one.
#include "pc/files.h"

#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {
namespace {

// The rights a new file gets: 0666 less the umask.
mode_t default_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The new file's hidden name is "." + the file's name + "." + six random
// letters and digits (mkostemp's "XXXXXX" gives the same), so that it is
// unlikely to be taken and its leftovers can be told from anything else.
constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t suffix_length = 6;

std::string hidden_prefix(const std::string& target) {
    return fs::path(target).parent_path().string() + "/." + fs::path(target).filename().string() + ".";
}

bool is_suffix_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string random_suffix(std::random_device& random) {
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string s(suffix_length, ' ');
    for (char& c : s) c = letters[pick(random)];
    return s;
}

// Gives the unnamed file open at `fd` a free name starting with `prefix`.
bool link_unnamed(int fd, const std::string& prefix, std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + random_suffix(random);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Forces the folder's entries (the rename) onto the disk.
bool sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Whether `target` may be replaced: a read-only file is left alone (writing
// it in place would be refused, and a rename over it would replace it
// without asking). `mode` gets its rights, 0 when there is no such file.
bool replaceable(const std::string& target, mode_t& mode) {
    struct stat old {};
    mode = 0;
    if (::stat(target.c_str(), &old) != 0) return true;
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return false;
    mode = old.st_mode & 07777;
    return true;
}

} // namespace

bool replace_file(const char* dos_path, const std::function<bool(std::FILE*)>& write) {
    std::string target = host_path(dos_path);
    if (target.empty()) return false;

    mode_t mode = 0;
    if (!replaceable(target, mode)) return false;
    if (mode == 0) mode = default_mode();

    std::string folder = fs::path(target).parent_path().string();
    std::string prefix = hidden_prefix(target);
    std::string name; // the new file's name in the folder, once it has one
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string pattern = prefix + "XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) name = pattern;
    }
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        if (!name.empty()) ::unlink(name.c_str());
        return false;
    }
    // Some file systems keep no rights; the file is then written all the same.
    (void)::fchmod(fd, mode);

    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ok && ::fsync(fd) == 0;
    if (ok && name.empty()) ok = link_unnamed(fd, prefix, name);
    ok = std::fclose(f) == 0 && ok;
    ok = ok && ::rename(name.c_str(), target.c_str()) == 0;
    if (!ok) {
        if (!name.empty()) ::unlink(name.c_str());
        return false;
    }
    // Until the folder is on disk a power cut may still bring the old file
    // back: a save whose folder cannot be synced is not confirmed, though its
    // new content is in place.
    return sync_folder(folder);
}

bool replace_file(const char* dos_path, const void* bytes, size_t size) {
    return replace_file(dos_path,
                        [&](std::FILE* f) { return size == 0 || std::fwrite(bytes, 1, size, f) == size; });
}

bool replace_with(const char* dos_path, const char* new_dos_path) {
    std::string target = host_path(dos_path), source = host_path(new_dos_path);
    if (target.empty() || source.empty()) return false;
    mode_t mode = 0;
    if (!replaceable(target, mode)) return false;
    // Some file systems keep no rights; the file takes the name all the same.
    if (mode != 0) (void)::chmod(source.c_str(), mode);
    return ::rename(source.c_str(), target.c_str()) == 0;
}

void remove_replace_leftovers(const char* dos_path) {
    std::string target = host_path(dos_path);
    if (target.empty()) return;
    std::string prefix = fs::path(hidden_prefix(target)).filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + suffix_length || !name.starts_with(prefix)) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         is_suffix_letter))
            continue;
        std::error_code kind_ec;
        if (!entry.is_regular_file(kind_ec) || entry.is_symlink(kind_ec)) continue;
        std::error_code remove_ec;
        fs::remove(entry.path(), remove_ec);
    }
}

} // namespace pc
