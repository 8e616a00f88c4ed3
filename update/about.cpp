// What zunda tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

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
};
