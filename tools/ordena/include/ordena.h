// ordena as a library: the whole program, which main.cpp starts and the
// fuzzer runs in a child process for each input.
#pragma once

// Runs ordena on its command line. It does not return: it ends the process
// with the program's status, as the program always has.
int ordena_main(int argc, char** argv);
