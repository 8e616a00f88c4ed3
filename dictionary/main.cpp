// lexaro, the interactive dictionary. The program is diccionario::principal.
#include "pantallas.h"

int main() { diccionario::principal(); }
