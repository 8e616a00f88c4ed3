// What dalvent tells about itself: its --help and its manual pages.
#include "pc/arguments.h"

namespace {
// Holds the help, summary and exit codes dalvent gives about itself, as two constant records: this
// English one and the Spanish program_about, which points here through its english field. This
// record has internal linkage, so other files can reach it only through that pointer, and it must
// stay declared above program_about, which takes its address. The texts repeat by hand what the
// commands do, so a change in a command, a default name or an exit code has to be made in both
// languages. Here settings is 0, readme is empty and examples is left out; the Spanish record
// fills in all three.
const pc::About english{
    .name = "dalvent",
    .summary = "backs up, restores, exports and imports the files of drive K",
    .help = "Usage: dalvent COMMAND [ARGUMENTS]\n"
            "\n"
            "Commands:\n"
            "  backup [FILE]            copies drive K's files into a zip (by default\n"
            "                           unidad-k-DATE.zip in the current folder)\n"
            "  restore FILE             puts back the files of a zip, each checked first;\n"
            "                           what it replaces is kept in unidad-k-antes-DATE.zip\n"
            "  export clientes [FILE]   the clients as CSV (UTF-8), as veltris shows them\n"
            "  export palabras [FILE]   the dictionary, a line a word: WORD, a tab, its\n"
            "                           definition (UTF-8)\n"
            "  import palabras FILE|-   adds words from lines like those of export palabras\n"
            "  import clientes FILE     adds clients from a CSV like that of export clientes,\n"
            "                           as additions under new codes; \"Actualizar\" or zunda\n"
            "                           merges them\n"
            "  where                    prints the folder of drive K\n"
            "\n"
            "Without FILE the exports go to standard output. An import is whole or\n"
            "nothing: each bad line or row is named with its number and nothing changes.\n"
            "Every command works under the locks of veltris and lexaro (clientes.lck,\n"
            "lexaro.lck), so it waits or refuses while another program uses the files.\n"
            "\n"
            "Files (in k:\\files\\):\n"
            "  clientes.dat, clientes.mov, clientes.cdg, clientes.log  those of veltris and zunda\n"
            "  lexaro.bsd, lexaro.cfg                                  those of lexaro\n",
    .settings = 0,
    .readme = "",
    .exit_status = "  0  done\n"
                   "  1  nothing done: the files are held, a file is bad or cannot be written\n"
                   "  2  a command, an argument or a setting it cannot honour\n",
};
} // namespace

// The one record with external linkage, defined here for the declaration in namespace pc.
// Designated initializers must keep the order in which pc::About declares its fields, so a new
// field goes in its declared place. Adjacent literals join into one string, and a line without its
// own \n would run into the next. FECHA is year-month-day-hhmmss from pc::time(), and a default
// backup name that already exists is refused, while a named FICHERO that is a regular file is
// replaced. Only import palabras reads standard input for "-"; import clientes would open a file
// of that name. Commands return 1 through fallo().
const pc::About pc::program_about{
    .name = "dalvent",
    .summary = "copia, restaura, exporta e importa los ficheros de la unidad K",
    .help = "Uso: dalvent ORDEN [ARGUMENTOS]\n"
            "\n"
            "Órdenes:\n"
            "  backup [FICHERO]           copia los ficheros de la unidad K en un zip (por omisión\n"
            "                             unidad-k-FECHA.zip en la carpeta actual)\n"
            "  restore FICHERO            repone los ficheros de un zip, comprobados antes uno a uno;\n"
            "                             lo que reemplaza queda en unidad-k-antes-FECHA.zip\n"
            "  export clientes [FICHERO]  los clientes en CSV (UTF-8), como los muestra veltris\n"
            "  export palabras [FICHERO]  el diccionario, una línea por palabra: PALABRA, tabulador,\n"
            "                             definición (UTF-8)\n"
            "  import palabras FICHERO|-  añade palabras de líneas como las de export palabras\n"
            "  import clientes FICHERO    añade clientes de un CSV como el de export clientes, como\n"
            "                             altas con códigos nuevos; \"Actualizar\" o zunda las fusionan\n"
            "  where                      escribe la carpeta de la unidad K\n"
            "\n"
            "Sin FICHERO las exportaciones van a la salida estándar. Una importación es entera o nada:\n"
            "cada línea o fila mala se dice con su número y no cambia nada. Todas las órdenes trabajan\n"
            "con los cerrojos de veltris y lexaro (clientes.lck, lexaro.lck), así que esperan o se\n"
            "niegan mientras otro programa usa los ficheros.\n"
            "\n"
            "Ficheros (en k:\\files\\):\n"
            "  clientes.dat, clientes.mov, clientes.cdg, clientes.log  los de veltris y zunda\n"
            "  lexaro.bsd, lexaro.cfg                                  los de lexaro\n",
    .settings = pc::drive | pc::clock,
    .readme = "tools/dalvent/README.md",
    .language = pc::Language::spanish,
    .exit_status = "  0  hecho\n"
                   "  1  nada hecho: los ficheros están ocupados, un fichero es malo o no se puede escribir\n"
                   "  2  una orden, un argumento o un ajuste que no puede seguir\n",
    .examples = "dalvent backup\n"
                "dalvent export clientes clientes.csv\n"
                "dalvent import palabras - < palabras.txt\n",
    .english = &english,
};
