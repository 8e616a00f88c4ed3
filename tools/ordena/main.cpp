// ordena: sorts the movement file. The program is ordena.cpp; this is only
// its entry point.
#include "ordena.h"

int main(int argc, char** argv) { return ordena_main(argc, argv); }
