// zudaza: the suite's Linux greeting. Writes "Hola Mundo" with no line end;
// the normal process exit flushes standard output.
#include <cstdio>

int main() {
    std::printf("Hola Mundo");
    return 0;
}
