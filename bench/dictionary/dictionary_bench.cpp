// lexaro's start-up and its bucket operations.
//
// Start-up: the index built and a dictionary of 100,000 entries loaded (the
// loading bar's pauses are virtual at instant speed), against one plain read
// of the same file. The file is saved in index order, its words spread over
// the buckets as a natural language's are: a Zipf-like law over 2,000 buckets,
// the largest about 3,300 words and a handful over 1,000.
// Buckets: a search and an insertion in a bucket of 5,000 entries.
#include "almacen.h"
#include "ficheros.h"

#include "pc/graphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

using namespace diccionario;
namespace fs = std::filesystem;

namespace {

constexpr int ENTRADAS = 100000;

// Drive K of the benchmark, removed when it ends.
fs::path carpeta_k() {
    static const struct Carpeta {
        fs::path dir = fs::temp_directory_path() / ("lexaro_bench_" + std::to_string(::getpid()));
        Carpeta() { fs::create_directories(dir / "k" / "files"); }
        ~Carpeta() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } carpeta;
    return carpeta.dir / "k";
}
fs::path fichero_bsd() { return carpeta_k() / "files" / "lexaro.bsd"; }

std::string letras(std::mt19937& azar, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + azar() % 26);
    return s;
}

// The words of the benchmark dictionary, sorted; the size of its largest
// bucket and how many buckets hold over 1,000 words.
std::vector<std::string> palabras_naturales(size_t& mayor, int& grandes) {
    std::mt19937 azar(2024);
    std::vector<std::string> prefijos;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'z'; ++c) prefijos.push_back({a, b, c});
    std::shuffle(prefijos.begin(), prefijos.end(), azar);
    constexpr int CUBOS = 2000;
    std::vector<double> peso(CUBOS);
    double total = 0;
    for (int k = 0; k < CUBOS; ++k) total += peso[k] = 1.0 / std::pow(k + 1, 0.7);

    std::set<std::string> todas;
    mayor = 0;
    grandes = 0;
    for (int k = 0; k < CUBOS && todas.size() < ENTRADAS; ++k) {
        size_t cuantas = std::max<size_t>(1, static_cast<size_t>(std::lround(ENTRADAS * peso[k] / total)));
        std::set<std::string> cubo;
        while (cubo.size() < cuantas) cubo.insert(prefijos[k] + letras(azar, 2 + static_cast<int>(azar() % 10)));
        mayor = std::max(mayor, cubo.size());
        grandes += cubo.size() > 1000;
        todas.insert(cubo.begin(), cubo.end());
    }
    while (todas.size() > ENTRADAS) todas.erase(std::prev(todas.end()));
    return {todas.begin(), todas.end()};
}

void escribir_diccionario() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    size_t mayor = 0;
    int grandes = 0;
    std::vector<std::string> palabras = palabras_naturales(mayor, grandes);
    std::mt19937 azar(7);
    std::ofstream out(fichero_bsd(), std::ios::binary);
    out.write("Fichero del diccionario\n", 25);
    for (const auto& p : palabras) {
        char r[120] = {};
        std::memcpy(r, p.data(), p.size());
        std::string d = "Definicion de " + p + ": " + letras(azar, 20 + static_cast<int>(azar() % 60));
        std::memcpy(r + 20, d.data(), std::min<size_t>(d.size(), 99));
        out.write(r, 120);
    }
    std::ofstream cfg(carpeta_k() / "files" / "lexaro.cfg", std::ios::binary);
    cfg.put(static_cast<char>(0xFF)).put(0x7F); // 32,767: the most a count can say
    std::fprintf(stderr, "dictionary: %zu entries, largest bucket %zu, %d buckets over 1000\n", palabras.size(),
                 mayor, grandes);
}

void preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    ::setenv("VPC_DISPLAY", "headless", 1);
    ::setenv("VPC_SPEED", "instant", 1);
    ::setenv("VPC_DRIVE_K", carpeta_k().c_str(), 1);
    pc::installuserdriver("SVGA256", [] { return 2; });
    int driver = pc::DETECT, modo = 0;
    pc::initgraph(&driver, &modo, "c:\\tc\\bgi");
    escribir_diccionario();
}

void liberar(letra1* dic) {
    while (dic) {
        for (letra2* b = dic->nivel2; b;) {
            for (letra3* c = b->nivel3; c;) {
                for (def* e = c->lista; e;) delete std::exchange(e, e->sig);
                delete std::exchange(c, c->sig);
            }
            delete std::exchange(b, b->sig);
        }
        delete std::exchange(dic, dic->sig);
    }
}

// Both start from memory the process has not touched yet, as a program that
// has just started: what an iteration allocated is given back to the system
// before the next one.
void BM_ArranqueHastaElMenu(benchmark::State& state) {
    preparar();
    for (auto _ : state) {
        letra1* dic = inicializar();
        cargar_lexaro(dic);
        benchmark::DoNotOptimize(dic);
        state.PauseTiming();
        liberar(dic);
        malloc_trim(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArranqueHastaElMenu)->Unit(benchmark::kMillisecond);

// The reference: the same file read whole into new memory.
void BM_LeerElFicheroUnaVez(benchmark::State& state) {
    preparar();
    size_t tam = fs::file_size(fichero_bsd());
    for (auto _ : state) {
        std::FILE* f = std::fopen(fichero_bsd().c_str(), "rb");
        std::unique_ptr<char[]> memoria(new char[tam]);
        size_t leidos = std::fread(memoria.get(), 1, tam, f);
        std::fclose(f);
        benchmark::DoNotOptimize(leidos);
        benchmark::DoNotOptimize(memoria.get());
        state.PauseTiming();
        memoria.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LeerElFicheroUnaVez)->Unit(benchmark::kMillisecond);

// A store whose bucket "cas" holds 5,000 entries, loaded in index order as
// from a saved dictionary (entries side by side in memory), or typed in at
// random (entries scattered).
letra1* cubo_de_5000(std::vector<std::string>& palabras, bool al_azar) {
    std::mt19937 azar(11);
    std::set<std::string> unicas;
    while (unicas.size() < 5000) unicas.insert("cas" + letras(azar, 1 + static_cast<int>(azar() % 10)));
    palabras.assign(unicas.begin(), unicas.end());
    std::vector<std::string> orden = palabras;
    if (al_azar) std::shuffle(orden.begin(), orden.end(), azar);
    letra1* dic = inicializar();
    for (const auto& p : orden) {
        def* e = nueva_entrada("");
        std::strcpy(e->palabra, p.c_str());
        insertar_def(dic, e);
    }
    return dic;
}

// Arguments: how the bucket was filled (0 loaded, 1 at random); 1 for a word
// that is not there and sorts after all of them, so the whole bucket is read.
void BM_BuscarEnCuboDe5000(benchmark::State& state) {
    std::vector<std::string> palabras;
    letra1* dic = cubo_de_5000(palabras, state.range(0) == 1);
    std::mt19937 azar(3);
    temporal t{};
    bool fallo = state.range(1) == 1;
    for (auto _ : state) {
        std::strcpy(t.palabra, fallo ? "caszzzzzzzzzzz" : palabras[azar() % palabras.size()].c_str());
        benchmark::DoNotOptimize(buscar(dic, &t));
    }
    liberar(dic);
}
BENCHMARK(BM_BuscarEnCuboDe5000)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"random_fill", "miss"})
    ->Unit(benchmark::kMicrosecond);

// New words at random places of the bucket; 1,000 of them, so the bucket
// grows from 5,000 to 6,000 entries along the run.
void BM_InsertarEnCuboDe5000(benchmark::State& state) {
    std::vector<std::string> palabras;
    letra1* dic = cubo_de_5000(palabras, state.range(0) == 1);
    std::mt19937 azar(5);
    std::vector<def*> nuevas;
    for (int i = 0; i < 1000; ++i) {
        def* e = nueva_entrada("");
        std::string p = palabras[azar() % palabras.size()] + "x";
        std::strcpy(e->palabra, p.substr(0, 19).c_str());
        nuevas.push_back(e);
    }
    size_t i = 0;
    for (auto _ : state) insertar_def(dic, nuevas[i++]);
    liberar(dic);
}
BENCHMARK(BM_InsertarEnCuboDe5000)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("random_fill")
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

} // namespace
