// What lexaro, the dictionary, tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

namespace {
// The English half of a bilingual description, reached only through the pointer that the Spanish
// record below keeps to it, so it must be defined first and live as long as the program does. Both
// halves list the same keys, files and exit codes, so a change to one has to be made in the other
// too. Adjacent literals join into a single string, which is why each line carries its own \n, and
// "k:\\files\\" comes out as k:\files\.
const pc::About english{
    .name = "lexaro",
    .summary = "the MORVIK interactive Spanish dictionary (640x480 window, 256 colours)",
    .help = "Usage: lexaro\n"
            "\n"
            "Loads the dictionary, looks words up as they are typed or chosen from a\n"
            "list after three letters, adds words, changes definitions and saves the\n"
            "dictionary on leaving.\n"
            "\n"
            "Keys:\n"
            "  Up, Down  move the menu's mark\n"
            "  Enter     runs the marked choice\n"
            "  letters, Backspace, Enter  type, erase and accept a word or definition\n"
            "  Esc       leaves the list search and the changes screen\n"
            "  Salir     saves and ends; closing the window does the same\n"
            "\n"
            "Files (in k:\\files\\):\n"
            "  lexaro.bsd  the dictionary\n"
            "  lexaro.cfg  how many entries it wrote last time\n",
    .settings = 0,
    .readme = "",
    .exit_status = "  0  ended from Salir, the dictionary saved\n"
                   "  1  no graphical display, or a dictionary it cannot use\n"
                   "  2  an argument or a setting it cannot honour\n"
                   "  3  headless, the key script is used up (it leaves exit.png)\n",
};
} // namespace

// The qualified name defines the object that pc/arguments.h declares, so code that knows only that
// header can read this program's texts; a second definition linked into the same program would
// break the one-definition rule. The settings, the manual's path and the example calls are filled
// in here and not in the English record. Designated initializers have to follow the order in which
// the members are declared, so a new one cannot simply go at the end.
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
    .exit_status = "  0  termina desde Salir, con el diccionario guardado\n"
                   "  1  sin pantalla gráfica, o un diccionario que no se puede usar\n"
                   "  2  un argumento o un ajuste que no puede seguir\n"
                   "  3  sin ventana, el guion de teclas se acabó (deja exit.png)\n",
    .examples = "lexaro\n"
                "VPC_DRIVE_K=/srv/tienda/k lexaro\n",
    .english = &english,
};
