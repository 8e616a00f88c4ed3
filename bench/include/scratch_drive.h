// A benchmark's own drive K: a new folder under the system's temporary one,
// made by mkdtemp so that it is no other run's, with its files folder; it is
// removed, with all a run left in it, when the object goes. A folder that
// cannot be made is a std::system_error, which ends the benchmark.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class ScratchDrive {
public:
    // `prefix` starts the folder's name ("bench_zunda_").
    explicit ScratchDrive(const std::string& prefix) {
        std::string dir = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(dir.data())) throw std::system_error(errno, std::generic_category(), dir);
        path_ = dir;
        std::filesystem::create_directories(path_ / "files");
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    ~ScratchDrive() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // The drive's folder.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace bench
