// Files for the fuzz targets and crash tests: reading and writing them whole,
// the state of a folder, and a scratch drive K.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files of a folder by name, for comparing its states.
using Folder = std::vector<std::pair<std::string, std::string>>;

inline Folder folder(const std::filesystem::path& dir) {
    Folder out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.emplace_back(e.path().filename().string(), read_file(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

// Removes a scratch folder when the process ends normally (libFuzzer ends so
// when its time is up).
inline void remove_at_exit(const std::filesystem::path& dir) {
    static std::vector<std::filesystem::path> dirs;
    if (dirs.empty())
        std::atexit([] {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        });
    dirs.push_back(dir);
}

// A new folder holding k/files/, in memory when the host has /dev/shm (the
// programs flush every change to disk), made drive K of the programs this
// process runs, headless and at instant speed. Answers the folder of K.
inline std::filesystem::path scratch_drive(const char* name) {
    namespace fs = std::filesystem;
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string d = (base / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(d.data()) == nullptr) std::abort();
    remove_at_exit(d);
    fs::path k = fs::path(d) / "k";
    fs::create_directories(k / "files");
    ::setenv("VPC_DRIVE_K", k.c_str(), 1);
    ::setenv("VPC_DISPLAY", "headless", 1);
    ::setenv("VPC_SPEED", "instant", 1);
    return k;
}

} // namespace fuzz
