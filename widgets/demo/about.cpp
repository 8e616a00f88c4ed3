// What muestra, the widget kit's sample screen, tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

const pc::About pc::program_about{
    .name = "muestra",
    .summary = "muestra de los controles, iconos y fuentes del juego de controles",
    .help = "Uso: muestra\n"
            "\n"
            "Una pantalla con una ventana, botones en relieve y hundidos, los doce iconos\n"
            "y cada fuente en los tamaños 4, 5 y 6.\n"
            "\n"
            "Teclas:\n"
            "  Esc  termina\n"
            "\n"
            "Ficheros:\n"
            "  ninguno\n",
    .settings = pc::screen,
    .readme = "README.md",
    .language = pc::Language::spanish,
};
