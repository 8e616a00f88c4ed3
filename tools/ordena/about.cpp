// What ordena tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

namespace {
// The English half of what ordena tells about itself, reached through the .english pointer of
// pc::program_about below. It has static storage, so that pointer stays good for the whole run.
// Both halves describe the same behaviour and exit statuses, so a change to one needs the same
// change in the other.
const pc::About english{
    .name = "ordena",
    .summary = "sorts the video club's movements by client code",
    .help = "Usage: ordena\n"
            "\n"
            "Sorts k:\\files\\clientes.mov by client code, keeping the order of one\n"
            "client's movements; veltris runs it before zunda. With no movement file it\n"
            "does nothing; with a file that is not one of movements it leaves it as it\n"
            "was and ends with status 1.\n"
            "\n"
            "Keys:\n"
            "  none  it reads no keyboard\n"
            "\n"
            "Files (in k:\\files\\):\n"
            "  clientes.mov  the movements, replaced sorted\n",
    .settings = 0,
    .readme = "",
    .exit_status = "  0  the movements are sorted, or there was no file\n"
                   "  1  the file is not one of movements, or cannot be replaced\n"
                   "  2  an argument or a setting it cannot honour\n",
};
} // namespace

// ordena_main() hands this to pc::take_no_arguments() before it takes the lock or opens the
// movements. The name is shared with zunda's own definition, so the two about.cpp files cannot be
// linked into one program. The example "ordena && zunda" relies on the statuses: with no movement
// file ordena ends with 0 and zunda still runs, while a status of 1 stops the chain before the
// merge.
const pc::About pc::program_about{
    .name = "ordena",
    .summary = "ordena por código de cliente los movimientos del videoclub",
    .help = "Uso: ordena\n"
            "\n"
            "Ordena k:\\files\\clientes.mov por código de cliente, sin cambiar el orden de\n"
            "los movimientos de un mismo cliente; veltris lo ejecuta antes de zunda. Sin\n"
            "fichero de movimientos no hace nada; con un fichero que no es de\n"
            "movimientos lo deja como estaba y termina con estado 1.\n"
            "\n"
            "Teclas:\n"
            "  ninguna  no lee el teclado\n"
            "\n"
            "Ficheros (en k:\\files\\):\n"
            "  clientes.mov  los movimientos, que reemplaza ordenados\n",
    .settings = pc::drive,
    .readme = "tools/ordena/README.md",
    .language = pc::Language::spanish,
    .exit_status = "  0  los movimientos están ordenados, o no había fichero\n"
                   "  1  el fichero no es de movimientos, o no se puede reemplazar\n"
                   "  2  un argumento o un ajuste que no puede seguir\n",
    .examples = "ordena && zunda\n",
    .english = &english,
};
