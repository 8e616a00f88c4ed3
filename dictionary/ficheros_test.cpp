// The dictionary files: loading fixtures built byte by byte (no file, a short
// last record, fields without a terminator, words without a bucket, counts out
// of range, records in any order against the one-by-one insertion), saving
// (the 385-byte file of three words, a failed save, a read-only, an unreadable
// file and a read error while loading, all of which keep the old file) and
// the loading bar's blocks and pauses.
#include "ficheros.h"

#include "prueba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace diccionario;
using namespace prueba;

namespace {

class FicherosDelDiccionario : public ::testing::Test {
protected:
    void SetUp() override {
        preparar_maquina();
        vaciar_archivos();
        pc::setfillstyle(pc::SOLID_FILL, 7);
        pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
    }

    static letra1* cargar() {
        letra1* dic = almacen_nuevo();
        cargar_lexaro(dic);
        return dic;
    }
    static Entradas contenido(letra1* dic) {
        Entradas v;
        recorrer(dic, [&](def* e) {
            v.emplace_back(e->palabra, e->definicion);
            return true;
        });
        return v;
    }
    static void anadir(letra1* dic, const char* palabra, const char* definicion) {
        def* e = nueva_entrada("sin memoria");
        std::strcpy(e->palabra, palabra);
        std::strcpy(e->definicion, definicion);
        insertar_def(dic, e);
    }
    MaquinaPropia propia_;
};

TEST_F(FicherosDelDiccionario, NoFileStartsEmptyAndSavesAnEmptyDictionary) {
    letra1* dic = cargar();
    EXPECT_TRUE(contenido(dic).empty());
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()), cabecera());
    EXPECT_EQ(leer(cfg()), cuenta(0));
}

// The program loads before it saves; so do the tests that build a store, from
// the empty folder, or what an earlier test's load found would decide the save.
TEST_F(FicherosDelDiccionario, ThreeWordsSaveAs385BytesInIndexOrder) {
    letra1* dic = cargar();
    anadir(dic, "zorro", "Animal de cola larga.");
    anadir(dic, "abaco", "Marco con bolas para contar.");
    anadir(dic, "casa", "Edificio para vivir.");
    guardar_arbol(dic);

    Bytes esperado = archivo({{"abaco", "Marco con bolas para contar."},
                              {"casa", "Edificio para vivir."},
                              {"zorro", "Animal de cola larga."}});
    ASSERT_EQ(esperado.size(), 385u);
    EXPECT_EQ(leer(bsd()), esperado);
    EXPECT_EQ(leer(cfg()), cuenta(3));
    // Nothing else is left in the folder (the temporary files are gone).
    EXPECT_EQ(std::distance(fs::directory_iterator(archivos()), fs::directory_iterator()), 2);
}

// A last record cut short is not stored: it is kept in lexaro.res (said
// once, with a key), and the save writes the whole records only. Loaded
// again before a save, it is not kept nor said a second time.
TEST_F(FicherosDelDiccionario, LoadKeepsWholeRecordsOnlyAndTheTornEndAside) {
    Entradas tres = {{"abaco", "a"}, {"casa", "b"}, {"zorro", "c"}};
    Bytes f = archivo(tres);
    const Bytes cola(50, 'q');
    f.insert(f.end(), cola.begin(), cola.end());
    escribir(bsd(), f);
    escribir(cfg(), cuenta(3));
    teclas("x");
    letra1* dic = cargar();
    EXPECT_EQ(contenido(dic), tres);
    EXPECT_EQ(leer(archivos() / "lexaro.res"), cola);
    // No key is left to read: a second warning would end the run.
    EXPECT_EQ(contenido(cargar()), tres);
    EXPECT_EQ(leer(archivos() / "lexaro.res"), cola);
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()), archivo(tres));

    // Another torn end is added after the first.
    const Bytes otra(7, 'z');
    f = archivo(tres);
    f.insert(f.end(), otra.begin(), otra.end());
    escribir(bsd(), f);
    teclas("x");
    EXPECT_EQ(contenido(cargar()), tres);
    Bytes ambas = cola;
    ambas.insert(ambas.end(), otra.begin(), otra.end());
    EXPECT_EQ(leer(archivos() / "lexaro.res"), ambas);
}

// The one check of a dictionary file, by its first bytes and its length.
TEST_F(FicherosDelDiccionario, ADictionaryFileIsItsHeaderThenRecords) {
    const std::string cabeza("Fichero del diccionario\n\0", 25);
    struct Caso {
        const char* nombre;
        std::string inicio;
        long long largo;
        Diccionario es;
    };
    const std::vector<Caso> casos = {
        {"no records", cabeza, 25, Diccionario::entero},
        {"two records", cabeza, 25 + 240, Diccionario::entero},
        {"a torn last record", cabeza, 25 + 120 + 50, Diccionario::cortado},
        {"one byte past the header", cabeza, 26, Diccionario::cortado},
        {"two stray bytes in front", "\r\n" + cabeza.substr(0, 23), 27 + 120, Diccionario::no_es},
        {"a text file", "Querida Ana: te escribo p", 400, Diccionario::no_es},
        {"no terminator", cabeza.substr(0, 24) + "x", 145, Diccionario::no_es},
        {"shorter than the header", cabeza.substr(0, 20), 20, Diccionario::no_es},
        {"empty", "", 0, Diccionario::no_es},
        {"first bytes missing", cabeza.substr(0, 10), 145, Diccionario::no_es},
    };
    for (const Caso& c : casos) EXPECT_EQ(comprobar_diccionario(c.inicio, c.largo), c.es) << c.nombre;
}

// A file that is no dictionary (a text file, a dictionary with stray bytes
// in front) is not loaded and never saved over: the save says it cannot.
TEST_F(FicherosDelDiccionario, AFileThatIsNoDictionaryIsNeverSavedOver) {
    Bytes desplazado = archivo({{"casa", "b"}});
    desplazado.insert(desplazado.begin(), {'\r', '\n'});
    const std::string texto = "Querida Ana:\nte escribo para decirte que el perro ya come solo.\n";
    for (const Bytes& antes : {Bytes(texto.begin(), texto.end()), desplazado}) {
        escribir(bsd(), antes);
        letra1* dic = almacen_nuevo();
        EXPECT_FALSE(cargar_lexaro(dic));
        EXPECT_TRUE(contenido(dic).empty());
        anadir(dic, "gato", "Felino.");
        teclas("x");
        guardar_arbol(dic);
        EXPECT_EQ(leer(bsd()), antes);
        EXPECT_FALSE(fs::exists(archivos() / "lexaro.res"));
    }
}

TEST_F(FicherosDelDiccionario, RoundTripWritesTheSameBytesButSwapsEqualWords) {
    Entradas entradas = {{"abaco", "uno"}, {"casa", "dos"}, {"casa", "tres"}, {"zorro", "cuatro"}};
    escribir(bsd(), archivo(entradas));
    escribir(cfg(), cuenta(4));
    guardar_arbol(cargar());
    EXPECT_EQ(leer(bsd()),
              archivo({{"abaco", "uno"}, {"casa", "tres"}, {"casa", "dos"}, {"zorro", "cuatro"}}));

    Entradas sin_repetir = {{"abaco", "uno"}, {"casa", "dos"}, {"zorro", "tres"}};
    escribir(bsd(), archivo(sin_repetir));
    guardar_arbol(cargar());
    EXPECT_EQ(leer(bsd()), archivo(sin_repetir));
}

TEST_F(FicherosDelDiccionario, FieldsWithoutTerminatorAreCutAndOddWordsKeptAside) {
    Bytes f = cabecera();
    Bytes largo(120, 'x'); // a word of 20 letters and a definition of 100 bytes
    f.insert(f.end(), largo.begin(), largo.end());
    for (const auto& r : {registro("ab", "dos letras"), registro("casa", "normal"),
                          registro("Zeta", "mayúscula"), registro("", "sin palabra")})
        f.insert(f.end(), r.begin(), r.end());
    escribir(bsd(), f);

    letra1* dic = cargar();
    EXPECT_EQ(contenido(dic), (Entradas{{"casa", "normal"}, {std::string(19, 'x'), std::string(99, 'x')}}));

    // Saved back: the indexed records in index order, then the others as they came.
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()), archivo({{"casa", "normal"},
                                    {std::string(19, 'x'), std::string(99, 'x')},
                                    {"ab", "dos letras"},
                                    {"Zeta", "mayúscula"},
                                    {"", "sin palabra"}}));
    EXPECT_EQ(leer(cfg()), cuenta(5));
}

TEST_F(FicherosDelDiccionario, CountIsClampedToSixteenBits) {
    letra1* dic = cargar();
    for (int i = 0; i < 32768 + 5; ++i) {
        std::string p = "pal"; // then four letters counting up: the words come sorted
        for (int peso = 26 * 26 * 26; peso > 0; peso /= 26) p += static_cast<char>('a' + i / peso % 26);
        anadir(dic, p.c_str(), "");
    }
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()).size(), 25u + 120u * (32768 + 5));
    EXPECT_EQ(leer(cfg()), cuenta(32767));
}

TEST_F(FicherosDelDiccionario, FailedSaveKeepsThePreviousDictionary) {
    Bytes antes = archivo({{"abaco", "uno"}, {"casa", "dos"}, {"zorro", "tres"}});
    escribir(bsd(), antes);
    escribir(cfg(), cuenta(3));
    letra1* dic = cargar();
    anadir(dic, "perro", "cuatro");

    // Files may not grow past 300 bytes: the new dictionary cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit viejo{};
    getrlimit(RLIMIT_FSIZE, &viejo);
    rlimit limite = viejo;
    limite.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &limite);
    teclas("x");
    guardar_arbol(dic);
    setrlimit(RLIMIT_FSIZE, &viejo);

    EXPECT_TRUE(pc::Machine::current().key_script_used_up()); // the key wait of the message
    EXPECT_EQ(leer(bsd()), antes);
    EXPECT_EQ(leer(cfg()), cuenta(0));
    EXPECT_EQ(std::distance(fs::directory_iterator(archivos()), fs::directory_iterator()), 2);
}

TEST_F(FicherosDelDiccionario, ReadOnlyDictionaryIsNotReplaced) {
    Bytes antes = archivo({{"casa", "dos"}});
    escribir(bsd(), antes);
    fs::permissions(bsd(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    letra1* dic = cargar();
    anadir(dic, "perro", "cuatro");
    teclas("x");
    guardar_arbol(dic);

    EXPECT_TRUE(pc::Machine::current().key_script_used_up()); // the key wait of the message
    EXPECT_EQ(leer(bsd()), antes);
    EXPECT_EQ(fs::status(bsd()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(leer(cfg()), cuenta(0));
}

// A folder or a FIFO where the dictionary should be: it loads nothing (a
// FIFO without a writer would hold the load for ever) and stays as it was,
// and the save says it failed.
TEST_F(FicherosDelDiccionario, NoFileInPlaceOfTheDictionaryStaysAndTheSaveSaysSo) {
    const struct {
        const char* que;
        bool (*hacer)(const fs::path&);
        bool (*es)(const fs::path&);
    } casos[] = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }},
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         [](const fs::path& p) { return fs::is_fifo(p); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        vaciar_archivos();
        ASSERT_TRUE(caso.hacer(bsd()));
        letra1* dic = cargar();
        EXPECT_TRUE(contenido(dic).empty());
        teclas("x");
        guardar_arbol(dic);
        EXPECT_TRUE(pc::Machine::current().key_script_used_up()); // the key wait of the message
        EXPECT_TRUE(caso.es(bsd()));
        EXPECT_EQ(leer(cfg()), cuenta(0));
    }
}

// A FIFO in place of the count file is no count: the dictionary loads all the
// same, and the save puts a count file in its place.
TEST_F(FicherosDelDiccionario, FifoForTheCountLoadsTheDictionary) {
    Entradas dos = {{"casa", "Edificio."}, {"perro", "Animal."}};
    escribir(bsd(), archivo(dos));
    ASSERT_EQ(::mkfifo(cfg().c_str(), 0600), 0);
    letra1* dic = cargar();
    EXPECT_EQ(contenido(dic), dos);
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()), archivo(dos));
    EXPECT_EQ(leer(cfg()), cuenta(2));
}

// A dictionary file this user may write but not read: nothing is loaded, and
// the save must not replace the file with the empty store. Run in a child
// that is not root (root reads any file), on files it owns.
TEST_F(FicherosDelDiccionario, UnreadableDictionaryIsNeverSavedOver) {
    Bytes antes = archivo({{"casa", "Edificio."}, {"perro", "Animal."}});
    escribir(bsd(), antes);
    teclas("x");
    pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        constexpr uid_t NADIE = 65534;
        // The test's folder is the owner's alone: the other user passes through it.
        std::error_code ec;
        fs::permissions(carpeta(), fs::perms::others_exec, fs::perm_options::add, ec);
        if (::geteuid() == 0 &&
            (::chown(archivos().c_str(), NADIE, NADIE) != 0 || ::chown(bsd().c_str(), NADIE, NADIE) != 0 ||
             ::setgid(NADIE) != 0 || ::setuid(NADIE) != 0))
            ::_exit(10);
        if (::chmod(bsd().c_str(), S_IWUSR) != 0 || ::access(bsd().c_str(), R_OK) == 0) ::_exit(11);
        letra1* dic = cargar();
        if (!contenido(dic).empty()) ::_exit(12);
        anadir(dic, "gato", "Felino.");
        guardar_arbol(dic);
        ::_exit(pc::Machine::current().key_script_used_up() ? 0 : 13); // the message's key wait
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    fs::permissions(bsd(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(leer(bsd()), antes);
}

// A stream over some bytes whose reads fail from a given offset on, as on a
// disk with a bad sector.
struct Averiado {
    Bytes datos;
    size_t fallo_en, pos = 0;
};
std::FILE* abrir_averiado(Averiado& averiado) {
    cookie_io_functions_t f{};
    f.read = [](void* c, char* buf, size_t n) -> ssize_t {
        auto& a = *static_cast<Averiado*>(c);
        if (a.pos >= a.datos.size()) return 0;
        if (a.pos >= a.fallo_en) {
            errno = EIO;
            return -1;
        }
        n = std::min({n, a.fallo_en - a.pos, a.datos.size() - a.pos});
        std::memcpy(buf, a.datos.data() + a.pos, n);
        a.pos += n;
        return static_cast<ssize_t>(n);
    };
    f.seek = [](void* c, off64_t* donde, int desde) -> int {
        auto& a = *static_cast<Averiado*>(c);
        off64_t base = desde == SEEK_SET   ? 0
                       : desde == SEEK_CUR ? static_cast<off64_t>(a.pos)
                                           : static_cast<off64_t>(a.datos.size());
        a.pos = static_cast<size_t>(base + *donde);
        *donde = static_cast<off64_t>(a.pos);
        return 0;
    };
    return ::fopencookie(&averiado, "rb", f);
}

// A read error part-way through the load (and at its very first record):
// what was read is there to look at, but the save never writes over the
// dictionary, whose rest was never read; it says so and waits for a key.
TEST_F(FicherosDelDiccionario, ReadErrorWhileLoadingNeverLeadsToASaveOverTheDictionary) {
    Entradas diez;
    for (char c = 'a'; c < 'k'; ++c) diez.emplace_back(std::string(3, c), "def");
    Bytes antes = archivo(diez);
    escribir(bsd(), antes);
    escribir(cfg(), cuenta(10));
    for (size_t fallo : {25 + 120 * 4 + 60, 25 + 10}) {
        SCOPED_TRACE(fallo);
        Averiado a{antes, fallo};
        std::FILE* f = abrir_averiado(a);
        ASSERT_NE(f, nullptr);
        letra1* dic = almacen_nuevo();
        cargar_lexaro(dic, f);
        std::fclose(f);
        EXPECT_LT(contenido(dic).size(), diez.size());

        anadir(dic, "gato", "Felino.");
        teclas("x");
        guardar_arbol(dic);
        EXPECT_TRUE(pc::Machine::current().key_script_used_up());
        EXPECT_EQ(leer(bsd()), antes);
        EXPECT_EQ(leer(cfg()), cuenta(0));
    }
    // The same stream without the fault loads and saves as usual.
    Averiado sano{antes, SIZE_MAX};
    std::FILE* f = abrir_averiado(sano);
    letra1* dic = almacen_nuevo();
    cargar_lexaro(dic, f);
    std::fclose(f);
    EXPECT_EQ(contenido(dic), diez);
    guardar_arbol(dic);
    EXPECT_EQ(leer(bsd()), antes);
    EXPECT_EQ(leer(cfg()), cuenta(10));
}

// The order the dictionary keeps its records in, worked out from its rule
// alone: a word with a bucket (its first three characters a to z) stands in
// ascending byte order, and before the equal words read ahead of it, so equal
// words come the last read first; a word without a bucket is set aside, in
// the order read.
struct OrdenDeLaRegla {
    Entradas guardadas, apartadas;
};
OrdenDeLaRegla orden_de_la_regla(const Entradas& leidas) {
    auto tiene_cubo = [](const std::string& p) {
        return p.size() >= 3 &&
               std::all_of(p.begin(), p.begin() + 3, [](char c) { return c >= 'a' && c <= 'z'; });
    };
    OrdenDeLaRegla orden;
    std::vector<size_t> con_cubo;
    for (size_t i = 0; i < leidas.size(); ++i) {
        if (tiene_cubo(leidas[i].first))
            con_cubo.push_back(i);
        else
            orden.apartadas.push_back(leidas[i]);
    }
    std::sort(con_cubo.begin(), con_cubo.end(), [&](size_t a, size_t b) {
        if (leidas[a].first != leidas[b].first) return leidas[a].first < leidas[b].first;
        return a > b;
    });
    for (size_t i : con_cubo) orden.guardadas.push_back(leidas[i]);
    return orden;
}

// Whatever order the records come in (random, sorted, backwards, equal words
// in runs, one crowded bucket, odd bytes after the first three letters, words
// without a bucket among them), the load gives the store the order of the
// rule, equal words included (each record's definition is its place in the
// file), and the save writes the same bytes.
TEST_F(FicherosDelDiccionario, LoadInAnyOrderKeepsTheOrderOfTheRule) {
    std::mt19937 azar(17);
    auto palabra = [&](const std::string& letras, int largo_max) {
        std::string p;
        int largo = 3 + static_cast<int>(azar() % static_cast<unsigned>(largo_max - 2));
        for (int i = 0; i < largo; ++i) p += letras[azar() % letras.size()];
        return p;
    };
    auto al_azar = [&](int n, const std::string& letras, int largo_max) {
        std::vector<std::string> v;
        v.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v.push_back(palabra(letras, largo_max));
        return v;
    };
    auto ordenadas = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto al_reves = [&](std::vector<std::string> v) {
        std::sort(v.rbegin(), v.rend());
        return v;
    };
    std::vector<std::string> montana = ordenadas(al_azar(300, "ab", 6)), tandas;
    std::vector<std::string> bajada = al_reves(montana);
    montana.insert(montana.end(), bajada.begin(), bajada.end());
    for (int t = 0; t < 30; ++t) {
        std::vector<std::string> tanda = ordenadas(al_azar(20, "abc", 5));
        tandas.insert(tandas.end(), tanda.begin(), tanda.end());
    }
    std::vector<std::string> en_un_cubo = al_azar(2000, "abcdefgh", 12);
    for (auto& p : en_un_cubo) p.replace(0, 3, "cas");
    std::vector<std::string> raras = al_azar(400, "ab", 5), mezcla = al_azar(400, "abz", 6);
    for (auto& p : raras) p.insert(3 + azar() % (p.size() - 2), 1, "\x81\xA4Z1 "[azar() % 5]);
    for (size_t i = 0; i < mezcla.size(); i += 7)
        mezcla[i] = std::vector<std::string>{"", "ab", "Casa", "c1sa"}[i % 4];

    struct Caso {
        const char* nombre;
        std::vector<std::string> palabras;
    } casos[] = {
        {"random, many buckets", al_azar(3000, "abcdefghij", 9)},
        {"random, few letters: many equal words", al_azar(3000, "ab", 5)},
        {"sorted", ordenadas(al_azar(2000, "abcd", 7))},
        {"backwards", al_reves(al_azar(2000, "abcd", 7))},
        {"all equal", std::vector<std::string>(500, "casa")},
        {"up then down", montana},
        {"sorted runs", tandas},
        {"one bucket", en_un_cubo},
        {"odd bytes after three letters", raras},
        {"words without a bucket among them", mezcla},
        {"one record", {"casa"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entradas registros;
        for (size_t i = 0; i < c.palabras.size(); ++i)
            registros.emplace_back(c.palabras[i], std::to_string(i));
        escribir(bsd(), archivo(registros));
        escribir(cfg(), cuenta(static_cast<int16_t>(registros.size())));

        const OrdenDeLaRegla regla = orden_de_la_regla(registros);
        Entradas esperado = regla.guardadas, apartado = regla.apartadas;

        letra1* dic = cargar();
        ASSERT_EQ(contenido(dic), esperado);
        Entradas visto_aparte;
        for (def* e = apartadas(); e; e = e->sig) visto_aparte.emplace_back(e->palabra, e->definicion);
        EXPECT_EQ(visto_aparte, apartado);

        esperado.insert(esperado.end(), apartado.begin(), apartado.end());
        guardar_arbol(dic);
        EXPECT_EQ(leer(bsd()), archivo(esperado));
    }
}

// The loading bar, watched through program time: every millisecond of the
// pauses the blue blocks on the bar are counted. A step is (blocks shown,
// length of the pause in ms); equal neighbours merge.
struct Paso {
    int bloques, ms;
    friend bool operator==(const Paso&, const Paso&) = default;
};
std::ostream& operator<<(std::ostream& o, const Paso& p) {
    return o << "(" << p.bloques << ", " << p.ms << ")";
}

std::vector<Paso> pasos_de_carga() {
    std::vector<Paso> pasos;
    auto& reloj = pc::Machine::current().clock();
    auto id = reloj.every_us(1000, [&] {
        int n = 0;
        while (n < 40 && pantalla().at(136 + 11 * n + 4, 270) == 1) ++n;
        if (!pasos.empty() && pasos.back().bloques == n)
            ++pasos.back().ms;
        else
            pasos.push_back({n, 1});
    });
    letra1* dic = almacen_nuevo();
    cargar_lexaro(dic);
    reloj.cancel(id);
    return pasos;
}

// The plan of the bar, written out: `por_paso` blocks at each of `pasos`
// pauses of 250 ms, at most 30 blocks, the rest at the end before 500 ms.
std::vector<Paso> plan(int por_paso, int pasos, bool mitad_al_empezar) {
    std::vector<Paso> v;
    auto poner = [&](int bloques, int ms) {
        if (!v.empty() && v.back().bloques == bloques)
            v.back().ms += ms;
        else
            v.push_back({bloques, ms});
    };
    int bloques = 0;
    if (mitad_al_empezar) poner(bloques = 14, 500);
    for (int i = 0; i < pasos; ++i) poner(bloques = std::min(30, bloques + por_paso), 250);
    poner(30, 500);
    return v;
}

TEST_F(FicherosDelDiccionario, LoadingBarBlocksAndPauses) {
    struct Caso {
        int16_t cuenta;
        int registros;
        std::vector<Paso> esperado;
    } casos[] = {
        {0, 3, plan(0, 0, true)}, // no count: half at once, the rest at the end
        {1, 1, plan(0, 0, true)},
        {5, 5, plan(5, 5, false)},      // 5 blocks after each record, the last 5 at the end
        {100, 100, plan(1, 33, false)}, // a block every third record: full after the 90th
        {3, 10, plan(9, 10, false)},    // 9 blocks a record: full after the fourth
        {-7, 2, plan(0, 0, true)},      // a negative count is taken as none
        {2, 300, plan(14, 55, false)},  // a stale count: the pauses stop after 55 steps
    };
    for (const auto& c : casos) {
        Entradas e;
        for (int i = 0; i < c.registros; ++i)
            e.emplace_back("pal" + std::string(1, char('a' + i % 26)) + std::to_string(i), "");
        escribir(bsd(), archivo(e));
        escribir(cfg(), cuenta(c.cuenta));
        pc::setfillstyle(pc::SOLID_FILL, 7);
        pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
        EXPECT_EQ(pasos_de_carga(), c.esperado) << "count " << c.cuenta << ", " << c.registros << " records";
    }
    // No dictionary file: an empty bar for 500 ms.
    vaciar_archivos();
    pc::setfillstyle(pc::SOLID_FILL, 7);
    pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
    EXPECT_EQ(pasos_de_carga(), (std::vector<Paso>{{0, 500}}));
}

} // namespace
