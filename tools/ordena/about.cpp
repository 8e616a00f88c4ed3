// What ordena tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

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
};
