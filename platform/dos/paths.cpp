// DOS paths on the host: the drive mapping and the file calls built on it.
// Start reading at host_path().
//
// "k:\files\clientes.dat" becomes a path under the folder drive K maps to.
// Each name is matched against the existing entries ignoring case; a name
// that does not exist yet is taken in lower case, so new files are created
// in lower case. A path that would leave its drive's folder ("..", an
// absolute host path, a symbolic link pointing out) is refused as not found.
#include "pc/dos.h"

#include "pc/cp437.h"
#include "pc/machine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Whether `path`, with its symbolic links followed, stays inside `root`.
bool stays_inside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    fs::path real_root = fs::weakly_canonical(root, ec);
    if (ec) return false;
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path relative = real.lexically_relative(real_root);
    return !relative.empty() && *relative.begin() != "..";
}

std::string refused() {
    errno = ENOENT;
    return {};
}

} // namespace

std::string ascii_lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = lower(c);
    return out;
}

std::optional<std::string> entry_ignoring_case(const fs::path& dir, const std::string& name,
                                               const std::function<bool(const fs::path&)>& fits) {
    if (fits(dir / name)) return name;
    std::error_code ec;
    std::optional<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (same_ignoring_case(entry, name) && (!found || entry < *found) && fits(it->path())) found = entry;
    }
    return found;
}

std::string host_path(const std::string& dos_path) {
    std::string_view rest = dos_path;
    fs::path root;
    if (rest.size() >= 2 && rest[1] == ':') {
        // Through the machine, whose start checks every setting before the
        // first file is touched.
        std::string folder = Machine::current().drive_folder(rest[0]);
        if (folder.empty()) return refused();
        root = folder;
        rest.remove_prefix(2);
    } else {
        // No drive: the host's current folder. A leading separator would name
        // the host's own root.
        if (rest.empty() || is_separator(rest[0])) return refused();
        root = ".";
    }
    fs::path path = root;
    // The status of the last entry looked at: whether the name chosen is a
    // symbolic link is known without asking again.
    fs::path looked_at;
    fs::file_status status;
    auto is_entry = [&](const fs::path& p) {
        std::error_code ec;
        looked_at = p, status = fs::symlink_status(p, ec);
        return fs::exists(status);
    };
    bool through_link = false;
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        std::string_view name = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (name.empty() || name == ".") continue;
        if (name == "..") return refused();
        std::string host_name = cp437_to_utf8(name);
        // A name the host cannot hold is no file there.
        if (host_name.size() > NAME_MAX) return refused();
        if (auto entry = entry_ignoring_case(path, host_name, is_entry)) {
            path /= *entry;
            if (path != looked_at) is_entry(path);
            through_link = through_link || fs::is_symlink(status);
        } else {
            path /= ascii_lower(host_name);
        }
    }
    // Without "..", a path of real folders under the root cannot leave it:
    // only a path through a link needs its real place worked out.
    if (through_link && !stays_inside(root, path)) return refused();
    if (path.native().size() >= PATH_MAX) return refused();
    return path.string();
}

namespace {

// The open(2) flags of an fopen mode ("r", "w+b", "a+", ...), without the
// truncation of "w", which waits until the file is known to be a file.
std::optional<int> open_flags(const char* mode, bool& truncate) {
    int flags = 0;
    truncate = false;
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT, truncate = true;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return std::nullopt;
    }
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        else if (*m == 'x')
            flags |= O_EXCL;
        else if (*m == 'e')
            flags |= O_CLOEXEC;
    }
    return flags;
}

} // namespace

std::FILE* fopen(const char* dos_path, const char* mode) {
    std::string host = host_path(dos_path);
    bool truncate = false;
    std::optional<int> flags = open_flags(mode, truncate);
    if (host.empty() || !flags) return nullptr;
    // Opened without waiting (a FIFO would hold the program until someone
    // opened its other end), then refused unless it is a regular file: a
    // FIFO, a device or a folder is none of the programs' files.
    int fd = ::open(host.c_str(), *flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) ok = false, errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ok = ok && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    ok = ok && (!truncate || ::ftruncate(fd, 0) == 0);
    std::FILE* f = ok ? ::fdopen(fd, mode) : nullptr;
    if (!f) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

int remove(const char* dos_path) {
    std::string host = host_path(dos_path);
    if (host.empty()) return -1;
    return ::unlink(host.c_str()); // files only, as DOS deletes
}

int rename(const char* from_dos_path, const char* to_dos_path) {
    std::string from = host_path(from_dos_path), to = host_path(to_dos_path);
    if (from.empty() || to.empty()) return -1;
    // DOS never renames over an existing file.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace flag: link, then drop the old name.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    return ::unlink(from.c_str());
}

bool exists(const char* dos_path) {
    std::string host = host_path(dos_path);
    struct stat st;
    return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

} // namespace pc
