// veltris: the video club manager. The program lives in the videoclub
// library (menu.cpp is the place to start); this is only its entry point.
#include "veltris.h"

#include "pc/arguments.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    veltris::bucle_principal();
    pc::exit(0);
}
