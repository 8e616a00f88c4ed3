// Stand-in for gcc, strip, coff2exe and rm in the qorlink tests. The test
// links this one program under the four names into a folder on PATH.
//
// Each run appends "name [arg] [arg]..." to $STANDIN_LOG. As gcc it copies the
// bytes of the "@file" it is given to $STANDIN_RSP (qorlink deletes its file
// afterwards); as rm it really removes its argument. It ends with the status
// in $STANDIN_STATUS_<name>, or 0; with $STANDIN_SIGNAL_<name> set it is
// ended by that signal instead.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string name = argv[0];
    name = name.substr(name.find_last_of('/') + 1);

    if (const char* log_path = std::getenv("STANDIN_LOG")) {
        std::ofstream log(log_path, std::ios::app | std::ios::binary);
        log << name;
        for (int i = 1; i < argc; ++i) log << " [" << argv[i] << "]";
        log << "\n";
    }

    const char* rsp_path = std::getenv("STANDIN_RSP");
    if (name == "gcc" && argc > 1 && argv[1][0] == '@' && rsp_path != nullptr) {
        std::ifstream in(argv[1] + 1, std::ios::binary);
        std::ofstream out(rsp_path, std::ios::binary);
        out << in.rdbuf();
    }
    if (name == "rm" && argc > 1) std::remove(argv[1]);

    if (const char* signal = std::getenv(("STANDIN_SIGNAL_" + name).c_str())) {
        std::signal(std::atoi(signal), SIG_DFL);
        std::raise(std::atoi(signal));
    }
    const char* status = std::getenv(("STANDIN_STATUS_" + name).c_str());
    return status != nullptr ? std::atoi(status) : 0;
}
