// zunda: the client master merge. The program is zunda.cpp; this is only its
// entry point.
#include "zunda.h"

int main(int argc, char** argv) { return zunda_main(argc, argv); }
