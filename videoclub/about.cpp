// What veltris, the video club, tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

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
};
