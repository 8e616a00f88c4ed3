// What lexaro, the dictionary, tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

const pc::About pc::program_about{
    .name = "lexaro",
    .summary = "diccionario interactivo de español MORVIK (ventana de 640x480, 256 colores)",
    .help = "Uso: lexaro\n"
            "\n"
            "Carga el diccionario, busca palabras escribiéndolas o eligiéndolas de una\n"
            "lista tras tres letras, añade palabras, cambia definiciones y guarda el\n"
            "diccionario al salir.\n"
            "\n"
            "Teclas:\n"
            "  Arriba, Abajo  mueven la marca del menú\n"
            "  Intro          ejecuta la opción marcada\n"
            "  letras, Retroceso, Intro  escriben, borran y aceptan una palabra o definición\n"
            "  Esc            deja la búsqueda con lista y la pantalla de cambios\n"
            "  Salir          guarda y termina; cerrar la ventana hace lo mismo\n"
            "\n"
            "Ficheros (en k:\\files\\):\n"
            "  lexaro.bsd  el diccionario\n"
            "  lexaro.cfg  cuántas entradas escribió la última vez\n",
    .settings = pc::screen | pc::drive,
    .readme = "dictionary/README.md",
    .language = pc::Language::spanish,
};
