// ordena run as a program on a folder: a stable sort by signed code, the
// torn tail it cuts, the lock it runs under, and no stray temporary when it
// is killed.
#include "clientes.h"
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes movimientos(const std::vector<std::pair<char, int16_t>>& v, const char* marca = "m") {
    Bytes b;
    int orden = 0;
    for (auto [tipo, codigo] : v) {
        movi m{};
        m.tipo = tipo;
        m.codigo = codigo;
        // The name tells the movements of one code apart.
        std::string n = std::string(marca).append(std::to_string(orden++));
        std::memcpy(m.nombre, n.c_str(), n.size());
        uint8_t r[TAM_MOVI];
        codificar(m, r);
        b.insert(b.end(), r, r + TAM_MOVI);
    }
    return b;
}

class Ordena : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(raiz / "files"); }
    fs::path mov() const { return raiz / "files" / "clientes.mov"; }
    void poner(const Bytes& b) const { testsupport::write_file(mov(), b); }
    Bytes leer() const { return testsupport::read_file(mov()).value_or(Bytes{}); }
    std::vector<std::string> quedan() const { return testsupport::names_in(raiz / "files"); }
    crashtest::Run ordena(crashtest::Fault fault = crashtest::Fault::none, int paso = 0) const {
        return crashtest::run({SUITE_BIN_DIR "/ordena"}, {"VPC_DRIVE_K=" + raiz.string()}, fault, paso);
    }
    testsupport::Scratch carpeta{"ordena_test"};
    fs::path raiz = carpeta.path();
};

TEST_F(Ordena, SortsBySignedCodeKeepingTheOrderOfEachClient) {
    // Written order: M5 (0), A3 (1), B-1 (2), M5 (3), A300 (4), B5 (5), A3 (6).
    poner(movimientos({{'M', 5}, {'A', 3}, {'B', -1}, {'M', 5}, {'A', 300}, {'B', 5}, {'A', 3}}));
    auto r = ordena();
    EXPECT_EQ(r.status, 0);
    Bytes esperado;
    for (int i : {2, 1, 6, 0, 3, 5, 4}) {
        Bytes todo = movimientos({{'M', 5}, {'A', 3}, {'B', -1}, {'M', 5}, {'A', 300}, {'B', 5}, {'A', 3}});
        esperado.insert(esperado.end(), todo.begin() + i * 63, todo.begin() + (i + 1) * 63);
    }
    EXPECT_EQ(leer(), esperado);
    // Nothing else is left in the folder but the files lock.
    EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.lck", "clientes.mov"}));
}

// Enough movements sharing few codes that a sort which is not stable (an
// introsort past its small runs) would mix the order of one client's.
TEST_F(Ordena, ManyMovementsOfFewClientsKeepTheirOrder) {
    std::vector<std::pair<char, int16_t>> v;
    v.reserve(3000);
    for (int i = 0; i < 3000; ++i) v.push_back({'M', static_cast<int16_t>((i * 7919) % 5 - 2)});
    const Bytes escrito = movimientos(v);
    poner(escrito);
    ASSERT_EQ(ordena().status, 0);
    const Bytes b = leer();
    ASSERT_EQ(b.size(), escrito.size());
    // Codes ascending; within one code, the written order (the number in the name).
    int16_t codigo_antes = -32768;
    int orden_antes = -1;
    for (size_t i = 0; i < b.size(); i += TAM_MOVI) {
        movi m;
        decodificar(b.data() + i, m);
        const int orden = std::stoi(texto(m.nombre).substr(1));
        ASSERT_GE(m.codigo, codigo_antes);
        if (m.codigo == codigo_antes) {
            ASSERT_GT(orden, orden_antes) << "code " << m.codigo;
        }
        codigo_antes = m.codigo;
        orden_antes = orden;
    }
}

TEST_F(Ordena, MissingFileIsNothingToDo) {
    EXPECT_EQ(ordena().status, 0);
    EXPECT_FALSE(fs::exists(mov()));
}

// A folder or a FIFO in place of the movements is refused at once, as a
// file that cannot be read, and stays as it was.
TEST_F(Ordena, NoFileInPlaceOfTheMovementsIsRefused) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        fs::remove_all(mov());
        ASSERT_TRUE(fifo ? ::mkfifo(mov().c_str(), 0600) == 0 : fs::create_directory(mov()));
        auto r = ordena();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "ordena: no se puede leer clientes.mov\n");
        EXPECT_TRUE(fifo ? fs::is_fifo(mov()) : fs::is_directory(mov()));
        EXPECT_EQ(quedan(), (std::vector<std::string>{"clientes.lck", "clientes.mov"}));
    }
}

// A torn last record (an append cut short, never confirmed) is cut off
// before the sort.
TEST_F(Ordena, TornLastRecordIsCutOffThenTheRestSorted) {
    Bytes b = movimientos({{'A', 9}, {'A', 1}, {'A', 5}});
    b.resize(b.size() - 20);
    poner(b);
    EXPECT_EQ(ordena().status, 0);
    const Bytes todo = movimientos({{'A', 9}, {'A', 1}, {'A', 5}});
    Bytes esperado(todo.begin() + 63, todo.begin() + 126);
    esperado.insert(esperado.end(), todo.begin(), todo.begin() + 63);
    EXPECT_EQ(leer(), esperado);
}

// While another program holds the files: a bounded wait, a message, status
// 1, the file as it was. Under a loan of that lock (veltris running it), it
// sorts at once.
TEST_F(Ordena, FilesHeldByAnotherProgram) {
    const Bytes b = movimientos({{'A', 9}, {'A', 1}});
    poner(b);
    ::setenv("VPC_DRIVE_K", raiz.c_str(), 1);
    pc::FileLock ocupado = cerrojo_clientes();
    ASSERT_TRUE(ocupado.held());
    auto r = ordena();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("ocupado"), std::string::npos);
    EXPECT_EQ(leer(), b);
    pc::LockLoan prestamo(ocupado);
    EXPECT_EQ(ordena().status, 0);
    EXPECT_NE(leer(), b);
}

TEST_F(Ordena, KilledAtAnyStepLeavesNoPartOfTheNewFile) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const Bytes viejo = movimientos({{'A', 9}, {'M', 4}, {'B', 9}, {'A', 1}});
    poner(viejo);
    const crashtest::Run limpio =
        crashtest::count_steps({SUITE_BIN_DIR "/ordena"}, {"VPC_DRIVE_K=" + raiz.string()});
    const Bytes ordenado = leer();
    ASSERT_NE(ordenado, viejo);

    // The new file is written without a name; it gets one only just before
    // the rename, so at most one step can leave a second name, and then the
    // whole sorted file under it.
    int con_sobrante = 0;
    auto comprobar = [&](crashtest::Fault fallo, int paso) {
        ASSERT_TRUE(ordena(fallo, paso).faulted);
        EXPECT_TRUE(leer() == viejo || leer() == ordenado);
        std::vector<fs::path> sobrantes;
        for (const auto& e : fs::directory_iterator(raiz / "files"))
            if (e.path().filename() != "clientes.mov" && e.path().filename() != "clientes.lck")
                sobrantes.push_back(e.path());
        for (const fs::path& p : sobrantes) {
            EXPECT_EQ(p.filename().string()[0], '.') << p;
            EXPECT_EQ(testsupport::read_file(p).value_or(Bytes{}), ordenado) << p;
            fs::remove(p);
        }
        con_sobrante += static_cast<int>(sobrantes.size());
    };
    ASSERT_NO_FATAL_FAILURE(crashtest::at_every_step(
        limpio, {crashtest::Fault::kill}, [&] { poner(viejo); }, comprobar));
    EXPECT_LE(con_sobrante, 1);
}

// No lock is to be had where the folder cannot take files: the message says
// what is wrong with the folder, not that another program holds it.
TEST_F(Ordena, AFolderThatCannotTakeFilesIsNamedWithWhy) {
    const std::string files = (raiz / "files").string();
    struct Caso {
        const char* que;
        std::function<void()> preparar;
        std::vector<std::string> entorno;
        std::string mensaje;
    };
    const Caso casos[] = {
        {"no files folder",
         [&] { fs::remove_all(raiz / "files"); },
         {"VPC_DRIVE_K=" + raiz.string()},
         "la carpeta " + files + " no existe"},
        {"files is a file",
         [&] { fs::remove_all(raiz / "files"), testsupport::write_file(raiz / "files", "x"); },
         {"VPC_DRIVE_K=" + raiz.string()},
         "la ruta " + files + " no es una carpeta"},
        // No drive named and none to be made where the home folder is a file.
        {"no drive K",
         [&] { testsupport::write_file(raiz / "casa", "x"); },
         {"VPC_DRIVE_K", "XDG_DATA_HOME", "HOME=" + (raiz / "casa").string()},
         "no se puede crear la carpeta de la unidad K, " + (raiz / "casa/.local/share/dalvent/k").string() +
             " (una parte de la ruta no es una carpeta)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        fs::remove_all(raiz);
        fs::create_directories(raiz / "files");
        c.preparar();
        auto r = testsupport::run({SUITE_BIN_DIR "/ordena", {}, c.entorno});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ordena: no se puede usar clientes.mov: " + c.mensaje + "\n");
    }
    // A folder without the right to write in it (which root always has).
    if (::geteuid() != 0) {
        fs::remove_all(raiz);
        fs::create_directories(raiz / "files");
        fs::permissions(raiz / "files", fs::perms::owner_read | fs::perms::owner_exec);
        auto r = testsupport::run({SUITE_BIN_DIR "/ordena", {}, {"VPC_DRIVE_K=" + raiz.string()}});
        fs::permissions(raiz / "files", fs::perms::owner_all);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ordena: no se puede usar clientes.mov: no se puede escribir en la carpeta " +
                             files + " (sin permiso)\n");
    }
}

// A lock file that cannot be used (here a FIFO, which a poll-free open must
// not hang on) is named, with status 1 and the file as it was.
TEST_F(Ordena, ALockFileThatCannotBeUsedIsNamed) {
    const Bytes b = movimientos({{'A', 9}, {'A', 1}});
    poner(b);
    ASSERT_EQ(::mkfifo((raiz / "files" / "clientes.lck").c_str(), 0666), 0);
    auto r = ordena();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "ordena: no se puede usar clientes.mov: clientes.lck no es un fichero\n");
    EXPECT_EQ(leer(), b);
}

// An already sorted file, of any length, is left as it is: the same file,
// not a sorted copy put in its place.
TEST_F(Ordena, SortedFileIsLeftAsItIs) {
    for (size_t n : {2, 3, 5}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<char, int16_t>> v;
        for (size_t i = 0; i < n; ++i) v.push_back({'A', static_cast<int16_t>(i + 1)});
        poner(movimientos(v));
        fs::remove(raiz / "files" / "otro");
        fs::create_hard_link(mov(), raiz / "files" / "otro");
        EXPECT_EQ(ordena().status, 0);
        EXPECT_TRUE(fs::equivalent(mov(), raiz / "files" / "otro"));
        EXPECT_EQ(leer(), movimientos(v));
    }
}

} // namespace
