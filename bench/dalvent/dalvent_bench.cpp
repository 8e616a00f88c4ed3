// dalvent as a whole process on full files, and beside it in every iteration
// a minimal program of the same work written here: the same files read
// whole, the same bytes made in memory and written with one write, one fsync
// and one rename. The counters minima_ms and ratio (dalvent over the minimal
// one) say how far dalvent is from what the work itself costs.
#include "clientes.h"
#include "crashtest.h"
#include "scratch_drive.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double segundos_desde(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string leer_entero(const fs::path& p) {
    std::string b;
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return b;
    b.resize(static_cast<size_t>(fs::file_size(p)));
    size_t hecho = 0;
    for (ssize_t n; hecho < b.size() && (n = ::read(fd, b.data() + hecho, b.size() - hecho)) > 0;)
        hecho += static_cast<size_t>(n);
    ::close(fd);
    return b;
}

// One write, one fsync, a rename over the name and the folder synced.
bool escribir_entero(const fs::path& p, std::string_view b) {
    const fs::path nuevo = p.string() + ".nuevo";
    const int fd = ::open(nuevo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(nuevo.c_str(), p.c_str()) == 0;
    const int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return ok;
}

template <class F>
void comparar(benchmark::State& state, F&& minima, const std::vector<std::string>& orden,
              const fs::path& raiz, const std::function<void()>& preparar) {
    double dalvent_s = 0, minima_s = 0;
    for (auto _ : state) {
        preparar();
        auto t = std::chrono::steady_clock::now();
        if (!minima()) state.SkipWithError("the minimal program failed");
        minima_s += segundos_desde(t);

        preparar();
        t = std::chrono::steady_clock::now();
        auto r = crashtest::run(orden, {"VPC_DRIVE_K=" + raiz.string()});
        const double s = segundos_desde(t);
        if (r.status != 0) state.SkipWithError("dalvent failed");
        dalvent_s += s;
        state.SetIterationTime(s);
    }
    bench::against_yardstick(state, "minima_ms", 1e3, dalvent_s, minima_s);
}

// Every code a master holds, and a movement changing one client in a hundred.
void BM_exportar_clientes(benchmark::State& state) {
    const bench::ScratchDrive k("bench_dalvent_clientes_");
    const fs::path& raiz = k.path();
    std::vector<clientes> maestro;
    std::vector<movi> movimientos;
    for (int16_t c = 1; c <= ULTIMO_CODIGO; ++c) {
        clientes s{};
        s.codigo = c;
        const unsigned n = static_cast<unsigned>(c) % 100000U; // five digits at most
        std::snprintf(s.nombre, sizeof s.nombre, "Nom%u", n);
        std::snprintf(s.apellidos, sizeof s.apellidos, "Apellido, %u", n);
        std::snprintf(s.direccion, sizeof s.direccion, "Calle %u", n);
        std::snprintf(s.telefono, sizeof s.telefono, "9%05u", n);
        maestro.push_back(s);
        if (c % 100 == 0) movimientos.push_back(movimiento('M', s));
    }
    const auto dat = codificar(maestro);
    const auto mov = codificar(movimientos);
    const fs::path salida = raiz / "clientes.csv";
    auto preparar = [&] {
        std::FILE* f = std::fopen((raiz / "files" / "clientes.dat").c_str(), "wb");
        std::fwrite(dat.data(), 1, dat.size(), f);
        std::fclose(f);
        f = std::fopen((raiz / "files" / "clientes.mov").c_str(), "wb");
        std::fwrite(mov.data(), 1, mov.size(), f);
        std::fclose(f);
        fs::remove(salida);
    };
    // The master and the movements read, the movements applied by code, the
    // CSV (quoting a field that holds a comma) written.
    auto minima = [&] {
        const std::string d = leer_entero(raiz / "files" / "clientes.dat");
        const std::string m = leer_entero(raiz / "files" / "clientes.mov");
        std::vector<clientes> c(ULTIMO_CODIGO + 1);
        std::vector<bool> hay(ULTIMO_CODIGO + 1);
        for (size_t i = 0; i + TAM_CLIENTE <= d.size(); i += TAM_CLIENTE) {
            clientes s;
            decodificar(reinterpret_cast<const uint8_t*>(d.data()) + i, s);
            c[static_cast<size_t>(s.codigo)] = s;
            hay[static_cast<size_t>(s.codigo)] = true;
        }
        for (size_t i = 0; i + TAM_MOVI <= m.size(); i += TAM_MOVI) {
            movi v;
            decodificar(reinterpret_cast<const uint8_t*>(m.data()) + i, v);
            c[static_cast<size_t>(v.codigo)] = cliente_de(v);
        }
        std::string csv = "codigo,nombre,apellidos,direccion,telefono\r\n";
        for (size_t i = 1; i < c.size(); ++i) {
            if (!hay[i]) continue;
            csv += std::to_string(i);
            for (const std::string& t :
                 {texto(c[i].nombre), texto(c[i].apellidos), texto(c[i].direccion), texto(c[i].telefono)}) {
                csv += ',';
                if (t.find(',') != std::string::npos)
                    csv.append("\"").append(t).append("\"");
                else
                    csv += t;
            }
            csv += "\r\n";
        }
        return escribir_entero(salida, csv);
    };
    comparar(state, minima, {SUITE_BIN_DIR "/dalvent", "export", "clientes", salida.string()}, raiz,
             preparar);
}
BENCHMARK(BM_exportar_clientes)->Unit(benchmark::kMillisecond)->UseManualTime();

// 30,000 new words into an empty dictionary.
void BM_importar_palabras(benchmark::State& state) {
    const bench::ScratchDrive k("bench_dalvent_palabras_");
    const fs::path& raiz = k.path();
    std::string lista;
    for (int i = 0; i < 30000; ++i) {
        std::string palabra;
        for (int n = i + 26 * 26 * 26; n > 0; n /= 26) palabra += static_cast<char>('a' + n % 26);
        lista += palabra + "\tDefinición de la palabra número " + std::to_string(i) + "\n";
    }
    const fs::path entrada = raiz / "lista.txt";
    {
        std::FILE* f = std::fopen(entrada.c_str(), "wb");
        std::fwrite(lista.data(), 1, lista.size(), f);
        std::fclose(f);
    }
    const fs::path bsd = raiz / "files" / "lexaro.bsd";
    auto preparar = [&] {
        fs::remove(bsd);
        fs::remove(raiz / "files" / "lexaro.cfg");
    };
    // The list read, a record a line made, the dictionary and its count written.
    auto minima = [&] {
        const std::string t = leer_entero(entrada);
        std::string b("Fichero del diccionario\n\0", 25);
        size_t cuenta = 0;
        for (size_t i = 0; i < t.size();) {
            const size_t fin = t.find('\n', i), tab = t.find('\t', i);
            std::string r(120, '\0');
            std::memcpy(r.data(), t.data() + i, tab - i);
            std::memcpy(r.data() + 20, t.data() + tab + 1, std::min<size_t>(fin - tab - 1, 99));
            b += r;
            ++cuenta;
            i = fin + 1;
        }
        const char c[2] = {static_cast<char>(cuenta & 0xFF), static_cast<char>(cuenta >> 8)};
        return escribir_entero(bsd, b) &&
               escribir_entero(raiz / "files" / "lexaro.cfg", std::string_view(c, 2));
    };
    comparar(state, minima, {SUITE_BIN_DIR "/dalvent", "import", "palabras", entrada.string()}, raiz,
             preparar);
}
BENCHMARK(BM_importar_palabras)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
