// What dalvent says on --help and --version.
#include "dalvent.h"

namespace dalvent {

const pc::About acerca{
    "dalvent",
    "copia, restaura, exporta e importa los ficheros de la unidad K",
    "Uso: dalvent ORDEN [ARGUMENTOS]\n"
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
    "niegan mientras otro programa usa los ficheros. Termina con estado 0 si se hizo, 1 si\n"
    "no se hizo nada y 2 ante una orden mal escrita.\n"
    "\n"
    "Ficheros (en k:\\files\\):\n"
    "  clientes.dat, clientes.mov, clientes.cdg, clientes.log  los de veltris y zunda\n"
    "  lexaro.bsd, lexaro.cfg                                  los de lexaro\n"
    "  Unidad K  la carpeta de VPC_DRIVE_K, o si no $XDG_DATA_HOME/dalvent/k\n"
    "            (~/.local/share/dalvent/k)\n",
    "  VPC_DRIVE_K  la carpeta de la unidad K\n"
    "  VPC_CLOCK    la hora de la fecha de las copias, AAAA-MM-DDTHH:MM:SS\n",
    "tools/dalvent/README.md",
    pc::Language::spanish};

} // namespace dalvent
