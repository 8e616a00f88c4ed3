// zunda: brings the client master file up to date with the movements written
// by veltris, by a sequential merge on the client code (both files are in
// ascending code order), logs the deleted clients and removes the movements.
//
// No client may be lost whatever state the files are found in, so:
// - the inputs are checked before anything changes;
// - the old master is kept as clientes.tmp while the new one is written; a
//   clientes.tmp found at start is the old master of an unfinished run, put
//   back before the merge runs again;
// - at the end the new master and the log reach the disk, then clientes.tmp
//   goes, then clientes.mov. A crash between the two deletes leaves the
//   movements, and merging them again changes nothing. A crash after the log
//   is written but before clientes.tmp goes logs those deletions twice.
//
// Start reading at main().
#include "clientes.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/machine.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pc;

namespace {

const char* const ERROR_ACTUALIZAR = "Error: no se puede actualizar el fichero de clientes.";

maestro regmaes;
movi regmov;
std::FILE* mov = nullptr;
std::FILE* maes = nullptr;
std::FILE* maestmp = nullptr;
std::FILE* historico = nullptr;
bool fin_mov = false, fin_maes = false;

// The old master is clientes.tmp (an empty one when there was no master).
bool movido = false;
bool primera_vez = false;
long long largo_historico = 0;          // the log's length before this run
std::vector<maestro> bajas;            // deleted clients, logged at the end

void limpiar1() { std::memset(&regmov, 0, sizeof regmov); }
void limpiar2() { std::memset(&regmaes, 0, sizeof regmaes); }

void leer_movimiento()
{
    limpiar1();
    if (!leer(mov, regmov)) fin_mov = true;
}

void leer_maestro()
{
    limpiar2();
    if (!leer(maestmp, regmaes)) fin_maes = true;
}

void cerrar(std::FILE*& f)
{
    if (f) std::fclose(f);
    f = nullptr;
}

// The old master back under its own name, over whatever new master was begun.
bool reponer()
{
    std::string tmp = host_path(FICHERO_TEMPORAL), dat = host_path(FICHERO_MAESTRO);
    if (tmp.empty() || dat.empty()) return false;
    if (primera_vez) {
        // There was no master: the new one goes, then the empty stand-in.
        if (pc::exists(FICHERO_MAESTRO) && ::unlink(dat.c_str()) != 0) return false;
        return ::unlink(tmp.c_str()) == 0 && volcar_carpeta(FICHERO_MAESTRO);
    }
    return ::rename(tmp.c_str(), dat.c_str()) == 0 && volcar_carpeta(FICHERO_MAESTRO);
}

[[noreturn]] void fallar(const char* mensaje)
{
    pc::printf("%s", mensaje);
    getch();
    pc::exit(1);
}

// Something could not be written or opened: every file goes back as it was
// (the old master under clientes.dat, or at worst still as clientes.tmp,
// which the next run puts back) and the run ends.
[[noreturn]] void abortar()
{
    cerrar(mov);
    cerrar(maes);
    cerrar(maestmp);
    if (historico) {
        bool recortado = ::ftruncate(::fileno(historico), static_cast<off_t>(largo_historico)) == 0;
        (void)recortado;
        cerrar(historico);
    }
    if (movido) reponer();
    fallar(ERROR_ACTUALIZAR);
}

void grabar(const maestro& r)
{
    if (!escribir(maes, r)) abortar();
}

// An addition with no client of its code in the master.
void alta_nueva()
{
    maestro r = cliente_de(regmov);
    clrscr();
    pc::printf("%d \n%s \n%s \n%s \n%s", r.codigo, texto(r.nombre).c_str(),
               texto(r.apellidos).c_str(), texto(r.direccion).c_str(), texto(r.telefono).c_str());
    getch();
    grabar(r);
}

void no_existe()
{
    pc::printf("Error: El cliente no existe.");
    getch();
}

// Inputs that would drop or garble clients are refused before any change:
// a file that is not a whole number of records, or movements out of order.
void comprobar(const char* fichero_maestro)
{
    long long largo_maes = tamano(fichero_maestro);
    long long largo_mov = tamano(FICHERO_MOVIMIENTOS);
    if (largo_mov % static_cast<long long>(TAM_MOVI) != 0 ||
        (largo_maes > 0 && largo_maes % static_cast<long long>(TAM_CLIENTE) != 0))
        fallar("Error: los ficheros de clientes están dañados."_cp);
    std::FILE* f = pc::fopen(FICHERO_MOVIMIENTOS, "rb");
    if (!f) fallar(ERROR_ACTUALIZAR);
    movi m;
    bool primero = true, ordenados = true;
    int16_t anterior = 0;
    while (ordenados && leer(f, m)) {
        ordenados = primero || m.codigo >= anterior;
        anterior = m.codigo;
        primero = false;
    }
    std::fclose(f);
    if (!ordenados) fallar("Error: los movimientos no están ordenados."_cp);
}

// No master yet: the additions make it; other movements are passed over.
// An empty clientes.tmp stands for the missing old master meanwhile, so that
// an interrupted first run is also found and run again.
void crear_maestro()
{
    primera_vez = true;
    std::FILE* marca = pc::fopen(FICHERO_TEMPORAL, "wb");
    if (!marca) fallar(ERROR_ACTUALIZAR);
    movido = true;
    if (std::fclose(marca) != 0 || !volcar_carpeta(FICHERO_TEMPORAL)) abortar();
    maes = pc::fopen(FICHERO_MAESTRO, "w+b");
    if (!maes) abortar();
    for (leer_movimiento(); !fin_mov; leer_movimiento())
        if (regmov.tipo == 'A') alta_nueva();
}

void fusionar()
{
    if (!renombrar_sin_pisar(FICHERO_MAESTRO, FICHERO_TEMPORAL)) fallar(ERROR_ACTUALIZAR);
    movido = true;
    if (!volcar_carpeta(FICHERO_TEMPORAL)) abortar();
    maes = pc::fopen(FICHERO_MAESTRO, "w+b");
    maestmp = pc::fopen(FICHERO_TEMPORAL, "rb");
    historico = pc::fopen(FICHERO_HISTORICO, "a+b");
    if (!maes || !maestmp || !historico) abortar();
    largo_historico = tamano(FICHERO_HISTORICO);

    leer_movimiento();
    leer_maestro();
    while (!fin_mov && !fin_maes) {
        if (regmov.codigo == regmaes.codigo) {
            if (regmov.tipo == 'A') {
                pc::printf("Error cliente duplicado.");
                getch();
                grabar(regmaes);
            } else if (regmov.tipo == 'B') {
                pc::printf("Dando de baja...");
                bajas.push_back(regmaes);
            } else {
                grabar(cliente_de(regmov));
            }
            leer_movimiento();
            leer_maestro();
        } else if (regmov.codigo > regmaes.codigo) {
            grabar(regmaes);
            leer_maestro();
        } else {
            if (regmov.tipo == 'A') grabar(cliente_de(regmov));
            else no_existe();
            leer_movimiento();
        }
    }
    for (; !fin_maes; leer_maestro()) grabar(regmaes);
    for (; !fin_mov; leer_movimiento()) {
        if (regmov.tipo == 'A') alta_nueva();
        else no_existe();
    }
}

// The new master and then the log reach the disk; only then do the old
// master and the movements go, in that order.
void terminar()
{
    if (!volcar(maes)) abortar();
    if (historico) {
        for (const maestro& r : bajas)
            if (!escribir(historico, r)) abortar();
        if (!volcar(historico)) abortar();
    }
    cerrar(mov);
    cerrar(maestmp);
    cerrar(historico);
    bool cerrado = std::fclose(maes) == 0;
    maes = nullptr;
    if (!cerrado) abortar();
    if (pc::remove(FICHERO_TEMPORAL) != 0 || !volcar_carpeta(FICHERO_TEMPORAL))
        fallar(ERROR_ACTUALIZAR);
    if (pc::remove(FICHERO_MOVIMIENTOS) != 0 || !volcar_carpeta(FICHERO_MOVIMIENTOS))
        fallar(ERROR_ACTUALIZAR);
}

} // namespace

int main(int argc, char** argv)
{
    pc::take_no_arguments(argc, argv, pc::about::zunda);
    const bool interrumpido = pc::exists(FICHERO_TEMPORAL);
    if (!pc::exists(FICHERO_MOVIMIENTOS)) {
        if (interrumpido) {
            primera_vez = tamano(FICHERO_TEMPORAL) == 0;
            if (!reponer()) fallar(ERROR_ACTUALIZAR);
        }
        pc::printf("No hay movimientos.");
        pc::exit(0);
    }
    comprobar(interrumpido ? FICHERO_TEMPORAL : FICHERO_MAESTRO);
    if (interrumpido) {
        // An empty old master stands for none: that run was a first run.
        primera_vez = tamano(FICHERO_TEMPORAL) == 0;
        if (!reponer()) fallar(ERROR_ACTUALIZAR);
        primera_vez = false;
    }
    mov = pc::fopen(FICHERO_MOVIMIENTOS, "rb");
    if (!mov) fallar(ERROR_ACTUALIZAR);
    if (pc::exists(FICHERO_MAESTRO)) fusionar();
    else crear_maestro();
    terminar();
    pc::exit(0);
}
