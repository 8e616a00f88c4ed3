// What qorlink tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

// Constant text that main() in qorlink.cpp passes to pc::answer_help_or_version before link()
// starts. The usage line is held a second time as usage_text in qorlink.cpp, which a run without
// arguments prints to stderr with status 255, so both must change together. The exit statuses
// mirror link() and run(): a program that cannot be started gives -1, turned into 255, while gcc
// ended by signal 15 gives 128 + 15 = 143, one of the "other" values. Results of strip and rm
// never reach the status.
const pc::About pc::program_about{
    .name = "qorlink",
    .summary = "link driver: object files and libraries to a DOS executable through gcc",
    .help = "Usage: qorlink [options] <mainfile>.exe [objects/libs | @<rspfile>]\n"
            "\n"
            "Writes its arguments into a temporary response file TAA.AAA (the first\n"
            "free name in the current folder), replaces .a libraries by their path along\n"
            "LIBRARY_PATH, and runs gcc, strip, coff2exe and rm. Any argument starting\n"
            "with -g keeps the debugging image. Only --help or --version as the sole\n"
            "argument is answered by qorlink itself; every other argument follows the\n"
            "grammar above.\n"
            "\n"
            "Keys:\n"
            "  none\n"
            "\n"
            "Files:\n"
            "  TAA.AAA     the temporary response file, deleted once gcc has ended\n"
            "  @<rspfile>  a response file whose words are read as arguments\n"
            "\n"
            "Environment:\n"
            "  LIBRARY_PATH  folders searched for .a libraries, separated by ;\n"
            "  PATH          where gcc, strip, coff2exe and rm are found\n",
    .settings = 0,
    .readme = "linkdriver/README.md",
    .exit_status = "  0         the four commands ran\n"
                   "  1         the temporary response file could not be made or written\n"
                   "  255       no arguments, a name too short, a response file it cannot read,\n"
                   "            no memory, or gcc or coff2exe could not be started\n"
                   "  other     the status of gcc or coff2exe when it failed\n",
    .examples = "qorlink hola.exe hola.o -lm\n"
                "qorlink -g juego.exe @objetos.rsp\n",
};
