// What every program of the suite says on --help: how to start it, its keys,
// its files and the VPC_ settings it reads. The Spanish programs answer in
// Spanish, the others in English, as their screens do.
#include "pc/arguments.h"

namespace pc::about {

// Where drive K lives, for the programs that keep files there.
#define DRIVE_K_ES                                                                                           \
    "  Unidad K  la carpeta de VPC_DRIVE_K, o si no $XDG_DATA_HOME/dalvent/k\n"                              \
    "            (~/.local/share/dalvent/k), creada con su carpeta files al usarla\n"
// A macro and not a constant, because only adjacent literals are joined into one string: veltris
// and lexaro put rows of their own in front of it, while muestra uses it alone. Each line
// therefore brings its own line end. The blank line and "Teclas de la ventana:" open a second
// section, so a row added after the macro would land among the keys; a program's own rows go
// before it. VPC_WINDOW_SCALE multiplies both sides: 2 gives 1280x960, 8 gives 5120x3840.
#define WINDOW_SETTINGS_ES                                                                                   \
    "  VPC_DISPLAY  window (ventana SDL2, por omisión) o headless (sólo memoria)\n"                        \
    "  VPC_SPEED    real o instant (esperas en un reloj virtual)\n"                                          \
    "  VPC_KEYS     un guion de teclas en lugar del teclado, o @fichero\n"                                   \
    "  VPC_SHOTS    carpeta de las instantáneas {shot:NOMBRE}\n"                                            \
    "  VPC_TRACE    fichero con una línea por suceso (pitidos, órdenes, estado de salida)\n"               \
    "  VPC_SCALE    sharp (nítida, por omisión), integer (múltiplos enteros) o fit (suavizada)\n"         \
    "  VPC_FULLSCREEN    1: empieza a pantalla completa\n"                                                   \
    "  VPC_WINDOW_SCALE  la ventana empieza a 640x480 por este número, de 1 a 8\n"                          \
    "  VPC_SOUND    on u off (el altavoz)\n"                                                                 \
    "  VPC_VOLUME   volumen del altavoz, de 0 a 100\n"                                                       \
    "\n"                                                                                                     \
    "Teclas de la ventana:\n"                                                                                \
    "  Alt+Intro  pantalla completa o ventana\n"                                                             \
    "  Pausa      detiene el programa hasta la tecla siguiente\n"                                            \
    "  Impr Pant  guarda la imagen en VPC_SHOTS, o si no en la carpeta de imágenes\n"                       \
    "  Ctrl+F5    lo mismo (los escritorios se quedan Impr Pant)\n"                                          \
    "  Ctrl+F8    quita el sonido o lo devuelve\n"
// Matches WINDOW_SETTINGS_ES row for row: the same ten settings in the same order, then the same
// five keys. A change to one needs the same change in the other, or the two languages tell
// different things; window_keys in arguments.cpp holds the keys once more, in both languages.
#define WINDOW_SETTINGS_EN                                                                                   \
    "  VPC_DISPLAY  window (an SDL2 window, the default) or headless (memory only)\n"                        \
    "  VPC_SPEED    real, or instant (waits on a virtual clock)\n"                                           \
    "  VPC_KEYS     a key script instead of the keyboard, or @file\n"                                        \
    "  VPC_SHOTS    folder for the {shot:NAME} snapshots\n"                                                  \
    "  VPC_TRACE    file that gets one line per event (sounds, mode switches, exit status)\n"                \
    "  VPC_SCALE    sharp (crisp, the default), integer (whole multiples) or fit (smoothed)\n"               \
    "  VPC_FULLSCREEN    1: start in full screen\n"                                                          \
    "  VPC_WINDOW_SCALE  the window starts at 640x480 times this, 1 to 8\n"                                  \
    "  VPC_SOUND    on or off (the speaker)\n"                                                               \
    "  VPC_VOLUME   the speaker's loudness, 0 to 100\n"                                                      \
    "\n"                                                                                                     \
    "Window keys:\n"                                                                                         \
    "  Alt+Enter     full screen or window\n"                                                                \
    "  Pause         stops the program until the next key\n"                                                 \
    "  Print Screen  saves the picture in VPC_SHOTS, or else in the pictures folder\n"                       \
    "  Ctrl+F5       the same (desktops keep Print Screen for themselves)\n"                                 \
    "  Ctrl+F8       mutes the speaker, or lets it sound again\n"

// The help's layout serves two readers. answer in arguments.cpp writes it with fputs, unfolded, so
// the line breaks here are the ones on the terminal. roff::parse_help takes an unindented line
// that ends in a colon as a heading, and roff::items splits each line below it at the first double
// space, so "Arriba, Abajo" stays one name. DRIVE_K_ES has no heading of its own and so has to
// follow the Ficheros items.
const About veltris{"veltris",
                    "gestor de clientes del Video Club KIRO (ventana de 640x480, 16 colores)",
                    "Uso: veltris\n"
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
                    "  clientes.cdg  el último código dado\n" DRIVE_K_ES,
                    "  VPC_DRIVE_K  la carpeta de la unidad K\n"
                    "  VPC_CLOCK    la hora que muestra el reloj, AAAA-MM-DDTHH:MM:SS\n" WINDOW_SETTINGS_ES,
                    "videoclub/README.md",
                    Language::spanish};

// By these texts, veltris runs ordena and then zunda, and the merge counts on clientes.mov being
// sorted already. All three helps name that file, and the menu label "5.- Actualizar" stands both
// here and in veltris, so a renamed file or label has to be changed in each text that quotes it.
const About zunda{"zunda",
                  "actualiza el fichero de clientes del videoclub con sus movimientos",
                  "Uso: zunda\n"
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
                  "  clientes.tmp  el fichero anterior mientras trabaja\n" DRIVE_K_ES,
                  "  VPC_DRIVE_K  la carpeta de la unidad K\n"
                  "  VPC_TRACE    fichero con una línea por suceso (órdenes, estado de salida)\n",
                  "update/README.md",
                  Language::spanish};

// Keeping the order within one client matters to the merge that follows: movements for clients 7,
// 3, 7 come out as 3, 7, 7, with the two for client 7 still in the order the file had them. When
// refolding the description, let no unindented line end in a colon, or roff::parse_help starts a
// section there.
const About ordena{"ordena",
                   "ordena por código de cliente los movimientos del videoclub",
                   "Uso: ordena\n"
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
                   "  clientes.mov  los movimientos, que reemplaza ordenados\n" DRIVE_K_ES,
                   "  VPC_DRIVE_K  la carpeta de la unidad K\n",
                   "tools/ordena/README.md",
                   Language::spanish};

// Names need not line up for roff::items: "letras, Retroceso, Intro" is wider than its neighbours'
// column and still ends at its own double space. The indent does matter. An item starts after two
// spaces; with three or more the line is joined to the item before, which is how the second line
// of DRIVE_K_ES stays with "Unidad K".
const About lexaro{"lexaro",
                   "diccionario interactivo de español MORVIK (ventana de 640x480, 256 colores)",
                   "Uso: lexaro\n"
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
                   "  lexaro.cfg  cuántas entradas escribió la última vez\n" DRIVE_K_ES,
                   "  VPC_DRIVE_K  la carpeta de la unidad K\n" WINDOW_SETTINGS_ES,
                   "dictionary/README.md",
                   Language::spanish};

// No language is given, so the default member value, English, holds, and the members for the
// manual pages stay null. Alt+Enter stands both here and in WINDOW_SETTINGS_EN, so the two change
// together. "none" has no double space after it, and roff::items returns it as a name with an
// empty meaning.
const About kobran4{"kobran4", "3D demo: a rotating cube in five shading methods (VGA 320x200, 256 colours)",
                    "Usage: kobran4\n"
                    "\n"
                    "Prints its intro in text mode, then turns a cube with depth shading, flat\n"
                    "and Gouraud shading by a light source, texture mapping and environment\n"
                    "mapping, each until a key is pressed; then says goodbye and ends.\n"
                    "\n"
                    "Keys:\n"
                    "  any key    starts the demo, then ends the part on screen\n"
                    "  Alt+Enter  full screen in the window\n"
                    "\n"
                    "Files:\n"
                    "  none\n",
                    WINDOW_SETTINGS_EN, "demo3d/README.md"};

// The one usage line here with words after the program's name: roff::parse_help keeps "[options]
// <mainfile>.exe [objects/libs | @<rspfile>]", and roff::text leaves the brackets alone because no
// "](" follows. The remark on --help agrees with answer_help_or_version, which answers only when
// argc is 2; "qorlink --help x" returns to the program as an ordinary command line.
// manpage_test.cpp looks for LIBRARY_PATH as a bold item name, so it must stay the start of its
// line.
const About qorlink{"qorlink", "link driver: object files and libraries to a DOS executable through gcc",
                    "Usage: qorlink [options] <mainfile>.exe [objects/libs | @<rspfile>]\n"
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
                    nullptr, "linkdriver/README.md"};

// The VPC_MOUSE row needs its line end, since WINDOW_SETTINGS_EN is joined on directly and
// VPC_DISPLAY would otherwise run on in the same line. The screen has 80 x 25 = 2000 cells, while
// the pointer moves by dots within them, so the cell that Enter writes is coarser than the
// pointer's place.
const About pindor{"pindor", "demo of kurmo, a dot-precise arrow mouse pointer on the 80x25 text screen",
                   "Usage: pindor\n"
                   "\n"
                   "Fills the text screen with characters and shows an arrow pointer that\n"
                   "follows the mouse dot by dot over them.\n"
                   "\n"
                   "Keys:\n"
                   "  h      hides the pointer\n"
                   "  r      shows it again\n"
                   "  Enter  writes the pointer's cell at the top left\n"
                   "  Esc    ends\n"
                   "\n"
                   "Files:\n"
                   "  none\n",
                   "  VPC_MOUSE    0: the PC has no mouse driver\n" WINDOW_SETTINGS_EN,
                   "mousecursor/README.md"};

// The name is in capitals although the object's is not, and the name is what counts: --version and
// refusals print it, and manpage_test.cpp looks for VORLAX.1, which a case-sensitive disk keeps
// apart from vorlax.1. The statuses tell the failures apart: VPC_XMS_KB=0 means no driver and so
// status 1, while a driver that cannot give the block leads to 255.
const About vorlax{"VORLAX", "test of the extended memory (XMS) interface library",
                   "Usage: VORLAX\n"
                   "\n"
                   "Reports the free extended memory, writes 1024 values into a 4096-byte\n"
                   "block, reads them back, compares and reports. Ends with status 1 when there\n"
                   "is no XMS driver or a move fails, 255 when no block can be allocated.\n"
                   "\n"
                   "Keys:\n"
                   "  none\n"
                   "\n"
                   "Files:\n"
                   "  none\n",
                   "  VPC_XMS_KB   extended memory of the XMS driver in KB, 0 to 65535 (0: no driver)\n"
                   "  VPC_TRACE    file that gets one line per event (exit status)\n",
                   "xms/README.md"};

// The ten characters are 4 + 1 + 5, the space included, so a changed greeting changes the count
// too. "Settings: none" is written into the help itself, because print_settings returns at once
// for a program that reads none; print_readme then prints its "See also" line in place of the
// "Settings" one.
const About zudaza{"zudaza", "greeting: prints Hola Mundo",
                   "Usage: zudaza\n"
                   "\n"
                   "Writes the ten characters \"Hola Mundo\" to standard output, with no line end.\n"
                   "\n"
                   "Keys:\n"
                   "  none\n"
                   "\n"
                   "Files:\n"
                   "  none\n"
                   "\n"
                   "Settings:\n"
                   "  none\n",
                   nullptr, "README.md"};

// The language has to be named: left out, it would be English, and the headings and refusals
// printed around this Spanish help would come out in English. Esc belongs to the program and
// stands under "Teclas:", apart from the keys the window takes for itself. With no files to tell
// of, DRIVE_K_ES is left out as well.
const About muestra{"muestra",
                    "muestra de los controles, iconos y fuentes del juego de controles",
                    "Uso: muestra\n"
                    "\n"
                    "Una pantalla con una ventana, botones en relieve y hundidos, los doce iconos\n"
                    "y cada fuente en los tamaños 4, 5 y 6.\n"
                    "\n"
                    "Teclas:\n"
                    "  Esc  termina\n"
                    "\n"
                    "Ficheros:\n"
                    "  ninguno\n",
                    WINDOW_SETTINGS_ES,
                    "README.md",
                    Language::spanish};

} // namespace pc::about
