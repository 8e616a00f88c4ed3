// A program for the arguments test: it tells about itself as ARGS_ABOUT
// says (a window program in English by default, or a Spanish console program
// with extended memory, or one that reads no settings), checks its
// arguments, and then prints the language it was left speaking.
#include "pc/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const pc::About pc::program_about{
    .name = "args_probe",
    .summary = "a window program of the test",
    .help = "Usage: args_probe\n\nKeys:\n  Esc  ends\n",
    .settings = pc::screen | pc::drive,
    .readme = "README.md",
};

namespace {

const pc::About spanish{
    .name = "args_probe",
    .summary = "un programa de consola de la prueba",
    .help = "Uso: args_probe\n",
    .settings = pc::xms,
    .readme = "README.md",
    .language = pc::Language::spanish,
};

const pc::About native{
    .name = "args_probe",
    .summary = "a native program of the test",
    .help = "Usage: args_probe\n",
    .settings = 0,
    .readme = "README.md",
};

} // namespace

int main(int argc, char** argv) {
    const char* which = std::getenv("ARGS_ABOUT");
    const pc::About& about = !which                               ? pc::program_about
                             : std::strcmp(which, "spanish") == 0 ? spanish
                                                                  : native;
    pc::take_no_arguments(argc, argv, about);
    std::printf("%s", pc::program_language() == pc::Language::spanish ? "spanish" : "english");
    return 0;
}
