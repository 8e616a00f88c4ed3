// A console program for the console tests: prints a line with Spanish
// letters, clears the screen, reads the number of keys given as its argument
// and prints their codes.
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/machine.h"

#include <cstdlib>

using namespace pc;

int main(int argc, char** argv) {
    int keys = argc > 1 ? std::atoi(argv[1]) : 1;
    pc::printf("%s\n", "Año ñandú"_cp);
    clrscr();
    for (int i = 0; i < keys; ++i) pc::printf("%d ", getch());
    pc::puts("");
    pc::exit(0);
}
