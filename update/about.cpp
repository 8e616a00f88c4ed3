// What zunda tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

namespace {
// The English text for zunda, internal to this file and published through .english in the object
// below. The adjacent literals are joined into one string with nothing between them, so a line of
// help that lost its \n would run into the next. The files, keys and exit statuses listed here are
// repeated in Spanish below, and the two lists must be kept in step by hand.
const pc::About english{
    .name = "zunda",
    .summary = "brings the video club's client file up to date with its movements",
    .help = "Usage: zunda\n"
            "\n"
            "Merges the sorted movements of clientes.mov into clientes.dat, adds the\n"
            "deleted clients to clientes.log and removes the movements. veltris runs it\n"
            "from \"5.- Actualizar\"; it can be run by hand. Ends with status 1 when the\n"
            "files are damaged or cannot be written.\n"
            "\n"
            "Keys:\n"
            "  any  goes on after a warning (reads standard input; at its end goes on alone)\n"
            "\n"
            "Files (in k:\\files\\):\n"
            "  clientes.mov  the movements, removed at the end\n"
            "  clientes.dat  the clients, written again\n"
            "  clientes.log  the deleted clients\n"
            "  clientes.tmp  the previous file while it works\n",
    .settings = 0,
    .readme = "",
    .exit_status = "  0  the movements are merged, or there were none\n"
                   "  1  the files are damaged, held by another program or cannot be written\n"
                   "  2  an argument or a setting it cannot honour\n",
};
} // namespace

// The Spanish text is the main one and carries the fields that the English object leaves out, such
// as the examples. The designated initializers must stay in the order in which pc::About declares
// its members, or this does not compile. The second example runs zunda unattended: VPC_DRIVE_K
// names the folder used as drive K, and /dev/null gives end of input at once, which by the text
// under Teclas lets it go on after a warning without a key.
const pc::About pc::program_about{
    .name = "zunda",
    .summary = "actualiza el fichero de clientes del videoclub con sus movimientos",
    .help = "Uso: zunda\n"
            "\n"
            "Fusiona los movimientos ordenados de clientes.mov en clientes.dat, añade a\n"
            "clientes.log los clientes dados de baja y borra los movimientos. veltris lo\n"
            "ejecuta desde \"5.- Actualizar\"; se puede ejecutar a mano. Termina con\n"
            "estado 1 cuando los ficheros están dañados o no se pueden escribir.\n"
            "\n"
            "Teclas:\n"
            "  cualquiera  sigue tras un aviso (lee la entrada estándar; al final de ella sigue solo)\n"
            "\n"
            "Ficheros (en k:\\files\\):\n"
            "  clientes.mov  los movimientos, que borra al terminar\n"
            "  clientes.dat  los clientes, que reescribe\n"
            "  clientes.log  los clientes dados de baja\n"
            "  clientes.tmp  el fichero anterior mientras trabaja\n",
    .settings = pc::drive,
    .readme = "update/README.md",
    .language = pc::Language::spanish,
    .exit_status = "  0  los movimientos están fusionados, o no había ninguno\n"
                   "  1  los ficheros están dañados, ocupados o no se pueden escribir\n"
                   "  2  un argumento o un ajuste que no puede seguir\n",
    .examples = "zunda\n"
                "VPC_DRIVE_K=/srv/tienda/k zunda < /dev/null\n",
    .english = &english,
};
