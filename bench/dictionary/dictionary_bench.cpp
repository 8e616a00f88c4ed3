// lexaro's start-up and its bucket operations.
//
// Start-up: the index built and a dictionary loaded (the loading bar's pauses
// are virtual at instant speed), each from memory the process has not
// touched yet, as a program that has just started:
// - 100,000 entries saved in index order, their words spread over the buckets
//   as a natural language's are (a Zipf-like law over 2,000 buckets, the
//   largest about 3,300 words), against one plain read of the same file;
// - 100,000 words of one bucket in random order (a file lexaro did not write
//   itself); goal: under 200 ms;
// - 86,000 Spanish-like words in index order, against a minimal loader that
//   reads the file whole and indexes every word in an open-addressing hash
//   table; goal: within 3 times its time.
// Buckets: a search and an insertion in a bucket of 5,000 entries.
#include "almacen.h"
#include "ficheros.h"
#include "headless_machine.h"
#include "scratch_drive.h"

#include "pc/graphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>

using namespace diccionario;
namespace fs = std::filesystem;

namespace {

constexpr int ENTRADAS = 100000;

// Drive K of the benchmark, removed when it ends.
const fs::path& carpeta_k() {
    static const bench::ScratchDrive k("lexaro_bench_");
    return k.path();
}
fs::path fichero_bsd() { return carpeta_k() / "files" / "lexaro.bsd"; }
// The benchmark dictionaries, made once each at the root of drive K, beside
// its files folder; each benchmark puts its own in place as lexaro.bsd
// before it starts timing.
fs::path guardado(const char* nombre) { return carpeta_k() / nombre; }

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
        while (cubo.size() < cuantas)
            cubo.insert(prefijos[k] + letras(azar, 2 + static_cast<int>(azar() % 10)));
        mayor = std::max(mayor, cubo.size());
        grandes += cubo.size() > 1000;
        todas.insert(cubo.begin(), cubo.end());
    }
    while (todas.size() > ENTRADAS) todas.erase(std::prev(todas.end()));
    return {todas.begin(), todas.end()};
}

// Writes a dictionary file of these words, in this order, each with a
// definition of 20 to 80 characters.
void escribir_fichero(const fs::path& ruta, const std::vector<std::string>& palabras) {
    std::mt19937 azar(7);
    std::ofstream out(ruta, std::ios::binary);
    out.write("Fichero del diccionario\n", 25);
    for (const auto& p : palabras) {
        char r[120] = {};
        std::memcpy(r, p.data(), std::min<size_t>(p.size(), 19));
        std::string d = "Definicion de " + p + ": " + letras(azar, 20 + static_cast<int>(azar() % 60));
        std::memcpy(r + 20, d.data(), std::min<size_t>(d.size(), 99));
        out.write(r, 120);
    }
}

// Spanish-like words: syllables of Spanish onsets, vowels and codas, after a
// common prefix now and then and before a common ending, so that the first
// three letters cluster as a real word list's do ("con", "des", "pre").
std::vector<std::string> palabras_espanolas(size_t cuantas) {
    static const char* const inicios[] = {"",   "",   "b",  "c",  "c",  "d",  "d",  "f",  "g",  "h",
                                          "j",  "l",  "l",  "m",  "m",  "n",  "p",  "p",  "r",  "s",
                                          "s",  "t",  "t",  "v",  "z",  "ll", "ch", "qu", "gu", "br",
                                          "bl", "cr", "cl", "dr", "fr", "fl", "gr", "pr", "pl", "tr"};
    static const char* const vocales[] = {"a", "a", "a", "e",  "e",  "e",  "o", "o",
                                          "i", "i", "u", "ia", "ie", "ue", "io"};
    static const char* const finales[] = {"", "", "", "", "n", "s", "r", "l", "d", "z"};
    static const char* const prefijos[] = {"des", "con",  "pre", "re",  "in",  "ex",
                                           "sub", "tras", "en",  "com", "anti"};
    static const char* const terminaciones[] = {"",     "",      "ar",   "er",  "ir",  "ado", "ada",
                                                "cion", "mente", "dad",  "oso", "osa", "ero", "era",
                                                "ista", "ismo",  "able", "ito", "ita"};
    std::mt19937 azar(86);
    auto de = [&](const auto& tabla) { return std::string(tabla[azar() % std::size(tabla)]); };
    std::set<std::string> todas;
    while (todas.size() < cuantas) {
        std::string p = azar() % 4 == 0 ? de(prefijos) : "";
        int silabas = 1 + static_cast<int>(azar() % 3);
        for (int i = 0; i < silabas; ++i)
            p += de(inicios) + de(vocales) + (i + 1 < silabas ? de(finales) : "");
        p += de(terminaciones);
        if (p.size() >= 3 && p.size() <= 18) todas.insert(p);
    }
    return {todas.begin(), todas.end()};
}

void escribir_diccionarios() {
    size_t mayor = 0;
    int grandes = 0;
    std::vector<std::string> naturales = palabras_naturales(mayor, grandes);
    escribir_fichero(guardado("natural.bsd"), naturales);
    std::fprintf(stderr, "natural: %zu entries, largest bucket %zu, %d buckets over 1000\n", naturales.size(),
                 mayor, grandes);

    std::mt19937 azar(13);
    std::set<std::string> unicas;
    while (unicas.size() < 100000) unicas.insert("cas" + letras(azar, 3 + static_cast<int>(azar() % 13)));
    std::vector<std::string> un_cubo(unicas.begin(), unicas.end());
    std::shuffle(un_cubo.begin(), un_cubo.end(), azar);
    escribir_fichero(guardado("un_cubo.bsd"), un_cubo);

    std::vector<std::string> espanolas = palabras_espanolas(86000);
    std::map<std::string, size_t> por_cubo;
    for (const auto& p : espanolas) ++por_cubo[p.substr(0, 3)];
    size_t mayor_es = 0;
    for (const auto& [c, n] : por_cubo) mayor_es = std::max(mayor_es, n);
    escribir_fichero(guardado("espanol.bsd"), espanolas);
    std::fprintf(stderr, "spanish-like: %zu entries in %zu buckets, largest %zu\n", espanolas.size(),
                 por_cubo.size(), mayor_es);

    std::ofstream cfg(carpeta_k() / "files" / "lexaro.cfg", std::ios::binary);
    cfg.put(static_cast<char>(0xFF)).put(0x7F); // 32,767: the most a count can say
}

void preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    bench::headless_machine();
    ::setenv("VPC_DRIVE_K", carpeta_k().c_str(), 1);
    pc::installuserdriver("SVGA256", [] { return 2; });
    int driver = pc::DETECT, modo = 0;
    pc::initgraph(&driver, &modo, "c:\\tc\\bgi");
    escribir_diccionarios();
}

// Puts one of the benchmark dictionaries in place as k:\files\lexaro.bsd.
void poner(const char* nombre) {
    preparar();
    fs::copy_file(guardado(nombre), fichero_bsd(), fs::copy_options::overwrite_existing);
}

// The index built and the file in place loaded. What an iteration allocated
// is given back to the system before the next one.
void arrancar(benchmark::State& state, const char* nombre) {
    poner(nombre);
    for (auto _ : state) {
        letra1* dic = inicializar();
        cargar_lexaro(dic);
        benchmark::DoNotOptimize(dic);
        state.PauseTiming();
        liberar_almacen(dic);
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void BM_ArranqueHastaElMenu(benchmark::State& state) { arrancar(state, "natural.bsd"); }
BENCHMARK(BM_ArranqueHastaElMenu)->Unit(benchmark::kMillisecond);

// The reference: the same file read whole into new memory.
void BM_LeerElFicheroUnaVez(benchmark::State& state) {
    poner("natural.bsd");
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

// 100,000 words of one bucket, in random order. Goal: under 200 ms.
void BM_CuboDe100000AlAzar(benchmark::State& state) { arrancar(state, "un_cubo.bsd"); }
BENCHMARK(BM_CuboDe100000AlAzar)->Unit(benchmark::kMillisecond);

// 86,000 Spanish-like words in index order, against the minimal loader below.
// Goal: within 3 times its time.
void BM_EspanolHastaElMenu(benchmark::State& state) { arrancar(state, "espanol.bsd"); }
BENCHMARK(BM_EspanolHastaElMenu)->Unit(benchmark::kMillisecond);

// The least a loader can do: the file read whole in one call, and every word
// indexed in an open-addressing hash table (FNV-1a, linear probing, at most
// half full) pointing into the file's bytes.
void BM_EspanolCargadorMinimo(benchmark::State& state) {
    poner("espanol.bsd");
    for (auto _ : state) {
        std::FILE* f = std::fopen(fichero_bsd().c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        size_t tam = static_cast<size_t>(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<char[]> datos(new char[tam]);
        size_t leidos = std::fread(datos.get(), 1, tam, f);
        std::fclose(f);
        size_t registros = leidos < 25 ? 0 : (leidos - 25) / 120;
        size_t huecos = 1;
        while (huecos < 2 * registros) huecos *= 2;
        std::unique_ptr<const char*[]> tabla(new const char*[huecos]());
        for (size_t i = 0; i < registros; ++i) {
            const char* palabra = datos.get() + 25 + 120 * i;
            uint32_t h = 2166136261u;
            for (int k = 0; k < 20 && palabra[k]; ++k) h = (h ^ static_cast<uint8_t>(palabra[k])) * 16777619u;
            size_t j = h & (huecos - 1);
            while (tabla[j] && std::strncmp(tabla[j], palabra, 20) != 0) j = (j + 1) & (huecos - 1);
            if (!tabla[j]) tabla[j] = palabra;
        }
        benchmark::DoNotOptimize(tabla.get());
        state.PauseTiming();
        tabla.reset();
        datos.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EspanolCargadorMinimo)->Unit(benchmark::kMillisecond);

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
    liberar_almacen(dic);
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
    liberar_almacen(dic);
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
