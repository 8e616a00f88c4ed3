// What zudaza tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

// Constant data that main() in zudaza.cpp hands to pc::take_no_arguments. qorlink defines the same
// pc::program_about, so an executable can link only one of the two. The example adds echo because
// the greeting lacks a line end.
const pc::About pc::program_about{
    .name = "zudaza",
    .summary = "greeting: prints Hola Mundo",
    .help = "Usage: zudaza\n"
            "\n"
            "Writes the ten characters \"Hola Mundo\" to standard output, with no line end.\n"
            "\n"
            "Keys:\n"
            "  none\n"
            "\n"
            "Files:\n"
            "  none\n"
            "\n"
            "Settings:\n"
            "  none\n",
    .settings = 0,
    .readme = "README.md",
    .exit_status = "  0  the greeting is written\n",
    .examples = "zudaza; echo\n",
};
