// dalvent(7) from its template: the line "@SETTINGS@" becomes every row of
// the settings table. `settings_page TEMPLATE` writes the page on standard
// output.
#include "roff.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEMPLATE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string out;
    for (std::string line; std::getline(in, line);)
        out += line == "@SETTINGS@" ? roff::settings(0, pc::Language::english) : line + "\n";
    std::fputs(out.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
