// What kobran4 tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

// Defines a constant already declared in namespace pc, as its qualified name requires, and holds
// data only. The initializers must keep the order in which pc::About declares its members.
// Adjacent literals join into one string, so each printed line needs its own \n. Nothing here ties
// the keys, settings or exit codes to the demo's behaviour, so a change there must be repeated in
// these texts by hand.
const pc::About pc::program_about{
    .name = "kobran4",
    .summary = "3D demo: a rotating cube in five shading methods (VGA 320x200, 256 colours)",
    .help = "Usage: kobran4\n"
            "\n"
            "Prints its intro in text mode, then turns a cube with depth shading, flat\n"
            "and Gouraud shading by a light source, texture mapping and environment\n"
            "mapping, each until a key is pressed; then says goodbye and ends.\n"
            "\n"
            "Keys:\n"
            "  any key    starts the demo, then ends the part on screen\n"
            "  Alt+Enter  full screen in the window\n"
            "\n"
            "Files:\n"
            "  none\n",
    .settings = pc::screen,
    .readme = "demo3d/README.md",
    .exit_status = "  0  the last part was ended by a key\n"
                   "  1  no graphical display\n"
                   "  2  an argument or a setting it cannot honour\n"
                   "  3  headless, the key script is used up (it leaves exit.png)\n",
    .examples = "kobran4\n"
                "VPC_SCALE=integer VPC_FULLSCREEN=1 kobran4\n",
};
