// Fuzzes the DOS path mapping with any bytes as a DOS path. Drive K maps to a
// scratch folder holding files\, a mixed-case folder, a link to files\ and a
// link out of the folder, with a sibling folder whose name extends K's. A
// mapped path must stay inside K's folder (its string and, through every
// link, the place it leads to) or inside the current folder for a path
// without a drive; case never changes the mapping; other drives map nowhere.
#include "check.h"
#include "files.h"

#include "pc/dos.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path k, cwd;
};

const Scratch& scratch() {
    static const Scratch s = [] {
        std::string dir = (fs::temp_directory_path() / "dospath-fuzz-XXXXXX").string();
        fuzz::check(::mkdtemp(dir.data()) != nullptr, "a scratch folder");
        fuzz::remove_at_exit(dir);
        fs::path root = fs::canonical(dir);
        Scratch made{root / "k", root / "cwd"};
        fs::create_directories(made.k / "files");
        fs::create_directories(made.k / "Datos" / "Viejo");
        fs::create_directories(root / "k2" / "files");
        fs::create_directories(made.cwd);
        std::ofstream(made.k / "files" / "clientes.dat") << "x";
        std::ofstream(made.k / "Datos" / "LEXARO.BSD") << "x";
        fs::create_directory_symlink(made.k / "files", made.k / "enlace");
        fs::create_directory_symlink(root / "k2", made.k / "fuera");
        fs::create_directory_symlink("../k2", made.k / "Datos" / "atras");
        std::ofstream(root / "clave") << "x";
        fs::create_symlink(root / "clave", made.k / "files" / "clave"); // out of K, absolute
        ::setenv("VPC_DRIVE_K", made.k.c_str(), 1);
        ::unsetenv("VPC_DRIVE_J");
        fs::current_path(made.cwd);
        return made;
    }();
    return s;
}

// Whether `path`, one component at a time, stays under `root`: no ".." and
// every existing step, its links followed, still under `root`.
bool inside(const fs::path& root, const std::string& path) {
    std::string prefix = root.string() + "/";
    if (path != root.string() && path.rfind(prefix, 0) != 0) return false;
    fs::path step = root;
    for (const auto& part : fs::path(path.substr(std::min(path.size(), prefix.size())))) {
        if (part == "..") return false;
        step /= part;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(step, ec))) continue;
        fs::path real = fs::weakly_canonical(step, ec);
        if (ec) return false;
        std::string r = real.string();
        if (r != root.string() && r.rfind(prefix, 0) != 0) return false;
    }
    return true;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Scratch& s = scratch();
    std::string dos(reinterpret_cast<const char*>(data), size);
    dos = dos.substr(0, dos.find('\0')); // the programs pass C strings
    std::string host = pc::host_path(dos);
    if (host.empty()) return 0;

    bool drive = dos.size() >= 2 && dos[1] == ':';
    if (drive) {
        fuzz::check(dos[0] == 'k' || dos[0] == 'K', "only drive K is mapped", dos);
        fuzz::check(inside(s.k, host), "a path on K stays in K's folder", dos + " -> " + host);
    } else {
        std::string here = (s.cwd / "").string();
        fs::path resolved = fs::weakly_canonical(fs::absolute(host));
        fuzz::check(resolved == s.cwd || resolved.string().rfind(here, 0) == 0,
                    "a path without a drive stays in the current folder", dos + " -> " + host);
    }
    fuzz::check(pc::host_path(upper(dos)) == host, "case does not change the mapping", dos + " -> " + host);
    return 0;
}
