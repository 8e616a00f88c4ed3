// Benchmarks of the video club:
// - zunda merging 31,999 master records with 31,999 changes and deletions,
//   each run paired with the least such a merge must do (below, in this
//   file), and beside dd writing the same bytes as one block with one fsync;
// - veltris drawing its whole frame beside filling the screen with bar, and
//   one list page of 12 clients.
#include "crashtest.h"
#include "headless_machine.h"
#include "scratch_drive.h"
#include "veltris.h"
#include "yardstick.h"

#include "pc/graphics.h"
#include "pc/machine.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int N = ULTIMO_CODIGO; // every code a master can hold

clientes socio(int16_t codigo) {
    clientes c{};
    c.codigo = codigo;
    std::snprintf(c.nombre, sizeof c.nombre, "N%d", codigo);
    std::snprintf(c.apellidos, sizeof c.apellidos, "Apellidos %d", codigo);
    std::snprintf(c.direccion, sizeof c.direccion, "Calle %d", codigo);
    std::snprintf(c.telefono, sizeof c.telefono, "9%08d", codigo);
    return c;
}

void escribir_fichero(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The files of the merge; returns the bytes zunda writes (master and log).
size_t preparar_fusion(const fs::path& raiz) {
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

// ---- The yardstick: a minimal merge of the same files ----
//
// It reads both files whole, merges them in memory and writes the new
// master and the log with one write and one fsync each, and syncs the folder
// after each change of its names, as zunda does: the old master renamed to
// clientes.tmp, the new log made, clientes.mov deleted (which decides the
// merge), clientes.tmp deleted. zunda's own log goes through clientes.lgn
// and a replace so that a stop at any instant leaves one whole log; that
// costs one more write with its fsyncs, which the yardstick leaves out.

std::vector<uint8_t> leer_entero(const fs::path& p) {
    std::vector<uint8_t> b;
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return b;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        b.resize(static_cast<size_t>(st.st_size));
        size_t hecho = 0;
        while (hecho < b.size()) {
            ssize_t n = ::read(fd, b.data() + hecho, b.size() - hecho);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            hecho += static_cast<size_t>(n);
        }
        b.resize(hecho);
    }
    ::close(fd);
    return b;
}

bool escribir_y_volcar(const fs::path& p, const std::vector<uint8_t>& b, int modo) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | modo, 0666);
    if (fd < 0) return false;
    bool ok = ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool volcar_carpeta_host(const fs::path& carpeta) {
    int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool fusion_minima(const fs::path& raiz) {
    const fs::path carpeta = raiz / "files";
    const fs::path dat = carpeta / "clientes.dat", mov = carpeta / "clientes.mov",
                   tmp = carpeta / "clientes.tmp", log = carpeta / "clientes.log";
    std::vector<uint8_t> maes = leer_entero(dat), movs = leer_entero(mov);
    if (::rename(dat.c_str(), tmp.c_str()) != 0 || !volcar_carpeta_host(carpeta)) return false;

    std::vector<uint8_t> nuevo, bajas;
    nuevo.reserve(maes.size() + movs.size() / TAM_MOVI * TAM_CLIENTE);
    auto grabar = [](std::vector<uint8_t>& a, const clientes& c) {
        uint8_t r[TAM_CLIENTE];
        codificar(c, r);
        a.insert(a.end(), r, r + TAM_CLIENTE);
    };
    size_t i = 0, j = 0;
    clientes c{};
    movi m{};
    while (i + TAM_CLIENTE <= maes.size() || j + TAM_MOVI <= movs.size()) {
        bool hay_maes = i + TAM_CLIENTE <= maes.size(), hay_mov = j + TAM_MOVI <= movs.size();
        if (hay_maes) decodificar(maes.data() + i, c);
        if (hay_mov) decodificar(movs.data() + j, m);
        if (hay_maes && (!hay_mov || c.codigo < m.codigo)) {
            grabar(nuevo, c);
            i += TAM_CLIENTE;
        } else if (hay_maes && c.codigo == m.codigo) {
            if (m.tipo == 'B')
                grabar(bajas, c);
            else
                grabar(nuevo, m.tipo == 'A' ? c : cliente_de(m));
            i += TAM_CLIENTE;
            j += TAM_MOVI;
        } else {
            if (m.tipo == 'A') grabar(nuevo, cliente_de(m));
            j += TAM_MOVI;
        }
    }

    return escribir_y_volcar(dat, nuevo, O_TRUNC) && escribir_y_volcar(log, bajas, O_APPEND) &&
           volcar_carpeta_host(carpeta) && ::unlink(mov.c_str()) == 0 && volcar_carpeta_host(carpeta) &&
           ::unlink(tmp.c_str()) == 0 && volcar_carpeta_host(carpeta);
}

double segundos_desde(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// zunda's time, and beside it in every iteration the minimal merge of the
// same files: minima_ms and ratio (zunda over the minimal merge).
void BM_zunda_fusion(benchmark::State& state) {
    const bench::ScratchDrive k("bench_zunda_");
    const fs::path& raiz = k.path();
    size_t bytes = 0;
    double zunda_s = 0, minima_s = 0;
    for (auto _ : state) {
        preparar_fusion(raiz);
        auto t = std::chrono::steady_clock::now();
        if (!fusion_minima(raiz)) state.SkipWithError("the minimal merge failed");
        minima_s += segundos_desde(t);

        bytes = preparar_fusion(raiz);
        t = std::chrono::steady_clock::now();
        auto r = crashtest::run({SUITE_BIN_DIR "/zunda"}, {"VPC_DRIVE_K=" + raiz.string()});
        double s = segundos_desde(t);
        if (r.status != 0) state.SkipWithError("zunda failed");
        zunda_s += s;
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    bench::against_yardstick(state, "minima_ms", 1e3, zunda_s, minima_s);
}
BENCHMARK(BM_zunda_fusion)->Unit(benchmark::kMillisecond)->UseManualTime();

// The new master's bytes written by dd as one block with one fsync.
void BM_dd_fichero_entero(benchmark::State& state) {
    const bench::ScratchDrive k("bench_dd_");
    const fs::path& raiz = k.path();
    const size_t bytes = static_cast<size_t>(N) * TAM_CLIENTE;
    const std::string salida = "of=" + (raiz / "files" / "clientes.dat").string();
    for (auto _ : state) {
        auto r = crashtest::run(
            {"/usr/bin/dd", "if=/dev/zero", salida, "bs=" + std::to_string(bytes), "count=1", "conv=fsync"},
            {});
        if (r.status != 0) state.SkipWithError("dd failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_dd_fichero_entero)->Unit(benchmark::kMillisecond)->UseRealTime();

// veltris in headless graphics mode, once for the drawing benchmarks.
void modo_grafico_una_vez() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    bench::headless_machine();
    veltris::modo_grafico();
}

// The whole main screen drawn again (frame, menu, clock), and beside it in
// every iteration the same screen filled once with bar: bar_us and ratio
// (the redraw over the fill).
void BM_veltris_marco(benchmark::State& state) {
    modo_grafico_una_vez();
    double marco_s = 0, bar_s = 0;
    int color = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        veltris::refresco = 1;
        veltris::menu(1, 1);
        veltris::reloj(423, 100);
        double s = segundos_desde(t);
        marco_s += s;
        state.SetIterationTime(s);

        t = std::chrono::steady_clock::now();
        pc::setviewport(0, 0, pc::getmaxx(), pc::getmaxy(), 1);
        pc::setfillstyle(pc::SOLID_FILL, ++color & 15);
        pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
        benchmark::ClobberMemory();
        bar_s += segundos_desde(t);
    }
    bench::against_yardstick(state, "bar_us", 1e6, marco_s, bar_s);
}
BENCHMARK(BM_veltris_marco)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_veltris_pagina_listado(benchmark::State& state) {
    const bench::ScratchDrive k("bench_listado_");
    const fs::path& raiz = k.path();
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
}
BENCHMARK(BM_veltris_pagina_listado)->Unit(benchmark::kMicrosecond);

} // namespace
