// What VORLAX tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

// Holds the program's description as one constant, which main passes to take_no_arguments before
// anything else runs. Its figures repeat vorlax.cpp and must change with it: 1024 values of 4
// bytes fill the 4096-byte block, and statuses 1 and 255 are the ones main exits with.
const pc::About pc::program_about{
    .name = "VORLAX",
    .summary = "test of the extended memory (XMS) interface library",
    .help = "Usage: VORLAX\n"
            "\n"
            "Reports the free extended memory, writes 1024 values into a 4096-byte\n"
            "block, reads them back, compares and reports. Ends with status 1 when there\n"
            "is no XMS driver or a move fails, 255 when no block can be allocated.\n"
            "\n"
            "Keys:\n"
            "  none\n"
            "\n"
            "Files:\n"
            "  none\n",
    .settings = pc::xms,
    .readme = "xms/README.md",
    .exit_status = "  0    the block came back as it was written\n"
                   "  1    no XMS driver, or a move failed\n"
                   "  2    an argument or a setting it cannot honour\n"
                   "  255  no block could be allocated\n",
    .examples = "VORLAX\n"
                "VPC_XMS_KB=0 VORLAX\n",
};
