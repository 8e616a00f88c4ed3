// What pindor tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

// Holds pindor's description as plain data, defining an object that namespace pc must already
// declare. The designated initialisers have to follow the member order of pc::About, or the file
// does not compile. Adjacent literals join with nothing between them, so each line of text carries
// its own \n. The keys and exit codes are hand-written text: a change in the program's behaviour
// has to be repeated here. The golden test relies on one of them, ending with Esc and expecting
// status 0.
const pc::About pc::program_about{
    .name = "pindor",
    .summary = "demo of kurmo, a dot-precise arrow mouse pointer on the 80x25 text screen",
    .help = "Usage: pindor\n"
            "\n"
            "Fills the text screen with characters and shows an arrow pointer that\n"
            "follows the mouse dot by dot over them.\n"
            "\n"
            "Keys:\n"
            "  h      hides the pointer\n"
            "  r      shows it again\n"
            "  Enter  writes the pointer's cell at the top left\n"
            "  Esc    ends\n"
            "\n"
            "Files:\n"
            "  none\n",
    .settings = pc::screen | pc::mouse,
    .readme = "mousecursor/README.md",
    .exit_status = "  0  Esc\n"
                   "  1  no graphical display\n"
                   "  2  an argument or a setting it cannot honour\n"
                   "  3  headless, the key script is used up (it leaves exit.png)\n",
    .examples = "pindor\n"
                "VPC_MOUSE=0 pindor\n",
};
