// A small program of ours that the command interpreter's tests start:
//   dos_child exit N        ends with status N
//   dos_child env NAME      ends with 1 when NAME is in its environment, else 0
//   dos_child say TEXT      prints TEXT and ends with status 0
//   dos_child box FILE      a console session: prints, reads a key, clears
//                           the screen, reads keys up to Enter; appends every
//                           key code to FILE; ends with status 7
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pc;

namespace {

int key(std::FILE* log) {
    int k = getch();
    std::fprintf(log, "%d ", k);
    std::fflush(log);
    return k;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) pc::exit(std::atoi(argv[2]));
    if (mode == "env" && argc > 2) pc::exit(std::getenv(argv[2]) ? 1 : 0);
    if (mode == "say" && argc > 2) {
        pc::printf("%s", argv[2]);
        pc::exit(0);
    }
    if (mode == "box" && argc > 2) {
        std::FILE* log = std::fopen(argv[2], "a");
        if (!log) pc::exit(2);
        pc::printf("%s\n", "Hola ñandú"_cp);
        pc::printf("tecla %d\n", key(log));
        clrscr();
        pc::printf("limpio");
        while (key(log) != 13) {
        }
        std::fclose(log);
        pc::exit(7);
    }
    pc::exit(64);
}
