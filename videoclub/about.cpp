// What veltris, the video club, tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

namespace {
// Local to this file: the rest of the program reaches it only through the english pointer at the
// end of program_about, so it must be defined first. Both texts describe the same keys, files and
// exit statuses, and a change to one belongs in the other too. The quoted menu labels stay in
// Spanish here. The language is not set, so it takes the default of pc::About, and designated
// initializers must keep the order in which that type declares its members.
const pc::About english{
    .name = "veltris",
    .summary = "client manager of the KIRO Video Club (640x480 window, 16 colours)",
    .help = "Usage: veltris\n"
            "\n"
            "Adds, deletes, changes and lists the clients; each confirmed change is kept\n"
            "as a movement, and \"5.- Actualizar\" runs ordena and zunda to bring them\n"
            "into the client file. Without a graphical display it ends with status 1.\n"
            "\n"
            "Keys:\n"
            "  Up, Down  move the menu's mark\n"
            "  Enter     opens the marked choice\n"
            "  Esc       back to the main menu; there, ends (status 0)\n"
            "  5.- Salir ends with status 1\n"
            "  s, n      answer the questions (sí, no)\n"
            "\n"
            "Files (in k:\\files\\):\n"
            "  clientes.dat  the clients (written by zunda)\n"
            "  clientes.mov  the movements not merged yet\n"
            "  clientes.cdg  the last code given\n",
    .settings = 0,
    .readme = "",
    .exit_status = "  0  Esc on the main menu\n"
                   "  1  \"5.- Salir\", or no graphical display\n"
                   "  2  an argument or a setting it cannot honour\n"
                   "  3  headless, the key script is used up (it leaves exit.png)\n",
};
} // namespace

// The qualified name defines an object that pc/arguments.h has to declare already. The settings
// are flags joined with |, and they stand here alone, since the English text holds 0. In the
// second example the key script opens the clients menu, takes a shot, goes back with the first
// {esc} and ends on the main menu with the second, so the run finishes with status 0 rather than
// 3.
const pc::About pc::program_about{
    .name = "veltris",
    .summary = "gestor de clientes del Video Club KIRO (ventana de 640x480, 16 colores)",
    .help = "Uso: veltris\n"
            "\n"
            "Da de alta, de baja, modifica y lista los clientes; cada cambio confirmado\n"
            "se guarda como movimiento, y \"5.- Actualizar\" ejecuta ordena y zunda para\n"
            "llevarlos al fichero de clientes. Sin pantalla gráfica termina con estado 1.\n"
            "\n"
            "Teclas:\n"
            "  Arriba, Abajo  mueven la marca del menú\n"
            "  Intro          abre la opción marcada\n"
            "  Esc            vuelve al menú general; en él termina (estado 0)\n"
            "  5.- Salir      termina con estado 1\n"
            "  s, n           responden a las preguntas\n"
            "\n"
            "Ficheros (en k:\\files\\):\n"
            "  clientes.dat  los clientes (lo escribe zunda)\n"
            "  clientes.mov  los movimientos aún sin fusionar\n"
            "  clientes.cdg  el último código dado\n",
    .settings = pc::screen | pc::drive | pc::clock,
    .readme = "videoclub/README.md",
    .language = pc::Language::spanish,
    .exit_status = "  0  Esc en el menú general\n"
                   "  1  \"5.- Salir\", o sin pantalla gráfica\n"
                   "  2  un argumento o un ajuste que no puede seguir\n"
                   "  3  sin ventana, el guion de teclas se acabó (deja exit.png)\n",
    .examples = "veltris\n"
                "VPC_DISPLAY=headless VPC_SHOTS=. VPC_KEYS='{enter}{shot:clientes}{esc}{esc}' veltris\n",
    .english = &english,
};
