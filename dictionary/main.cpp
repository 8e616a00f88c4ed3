// lexaro, the interactive dictionary. The program is diccionario::principal.
#include "pantallas.h"
#include "pc/arguments.h"

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    diccionario::principal();
}
