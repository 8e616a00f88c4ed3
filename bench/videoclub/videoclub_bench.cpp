// Benchmarks of the video club:
// - zunda merging 31,999 master records with 31,999 changes and deletions,
//   beside dd writing the same bytes (new master and log) with conv=fsync;
// - veltris drawing its whole frame, and one list page of 12 clients.
#include "veltris.h"
#include "crashtest.h"

#include "pc/graphics.h"
#include "pc/machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int N = ULTIMO_CODIGO; // every code a master can hold

fs::path carpeta(const char* nombre)
{
    fs::path p = fs::temp_directory_path() / (std::string(nombre) + std::to_string(::getpid()));
    fs::create_directories(p / "files");
    return p;
}

clientes socio(int16_t codigo)
{
    clientes c{};
    c.codigo = codigo;
    std::snprintf(c.nombre, sizeof c.nombre, "N%d", codigo);
    std::snprintf(c.apellidos, sizeof c.apellidos, "Apellidos %d", codigo);
    std::snprintf(c.direccion, sizeof c.direccion, "Calle %d", codigo);
    std::snprintf(c.telefono, sizeof c.telefono, "9%08d", codigo);
    return c;
}

void escribir_fichero(const fs::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The files of the merge; returns the bytes zunda writes (master and log).
size_t preparar_fusion(const fs::path& raiz)
{
    std::vector<uint8_t> maes, mov;
    size_t quedan = 0, bajas = 0;
    for (int16_t c = 1; c <= N; ++c) {
        clientes s = socio(c);
        uint8_t r[TAM_CLIENTE], m[TAM_MOVI];
        codificar(s, r);
        maes.insert(maes.end(), r, r + TAM_CLIENTE);
        // Every other client changes its telephone, the rest are deleted.
        char tipo = c % 2 ? 'M' : 'B';
        std::strcpy(s.telefono, "600000000");
        codificar(movimiento(tipo, s), m);
        mov.insert(mov.end(), m, m + TAM_MOVI);
        (tipo == 'M' ? quedan : bajas)++;
    }
    escribir_fichero(raiz / "files" / "clientes.dat", maes);
    escribir_fichero(raiz / "files" / "clientes.mov", mov);
    fs::remove(raiz / "files" / "clientes.log");
    return (quedan + bajas) * TAM_CLIENTE;
}

void BM_zunda_fusion(benchmark::State& state)
{
    fs::path raiz = carpeta("bench_zunda_");
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bytes = preparar_fusion(raiz);
        state.ResumeTiming();
        auto r = crashtest::run({SUITE_BIN_DIR "/zunda"}, {"VPC_DRIVE_K=" + raiz.string()});
        if (r.status != 0) state.SkipWithError("zunda failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    fs::remove_all(raiz);
}
BENCHMARK(BM_zunda_fusion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_dd_mismos_bytes(benchmark::State& state)
{
    fs::path raiz = carpeta("bench_dd_");
    const size_t bytes = static_cast<size_t>(N) * TAM_CLIENTE;
    const std::string salida = "of=" + (raiz / "files" / "clientes.dat").string();
    for (auto _ : state) {
        auto r = crashtest::run({"/usr/bin/dd", "if=/dev/zero", salida, "bs=" + std::to_string(TAM_CLIENTE),
                                 "count=" + std::to_string(N), "conv=fsync"},
                                {});
        if (r.status != 0) state.SkipWithError("dd failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    fs::remove_all(raiz);
}
BENCHMARK(BM_dd_mismos_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// veltris in headless graphics mode, once for the drawing benchmarks.
void modo_grafico_una_vez()
{
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    ::setenv("VPC_DISPLAY", "headless", 1);
    ::setenv("VPC_SPEED", "instant", 1);
    veltris::modo_grafico();
}

void BM_veltris_marco(benchmark::State& state)
{
    modo_grafico_una_vez();
    for (auto _ : state) {
        veltris::refresco = 1;
        veltris::menu(1, 1);
        veltris::reloj(423, 100);
    }
}
BENCHMARK(BM_veltris_marco)->Unit(benchmark::kMicrosecond);

void BM_veltris_pagina_listado(benchmark::State& state)
{
    fs::path raiz = carpeta("bench_listado_");
    ::setenv("VPC_DRIVE_K", raiz.c_str(), 1);
    std::vector<uint8_t> maes;
    for (int16_t c = 1; c <= 12; ++c) {
        uint8_t r[TAM_CLIENTE];
        codificar(socio(c), r);
        maes.insert(maes.end(), r, r + TAM_CLIENTE);
    }
    escribir_fichero(raiz / "files" / "clientes.dat", maes);
    escribir_fichero(raiz / "files" / "clientes.cdg", {12, 0});
    modo_grafico_una_vez();
    for (auto _ : state) {
        pc::Machine::current().keyboard().push(13); // the key that ends the list
        veltris::listar_clientes();
    }
    fs::remove_all(raiz);
}
BENCHMARK(BM_veltris_pagina_listado)->Unit(benchmark::kMicrosecond);

} // namespace
