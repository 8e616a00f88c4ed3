// zudaza: the suite's Linux greeting. Writes "Hola Mundo" with no line end;
// the normal process exit flushes standard output.
#include "pc/arguments.h"

#include <cstdio>

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    std::printf("Hola Mundo");
    return 0;
}
