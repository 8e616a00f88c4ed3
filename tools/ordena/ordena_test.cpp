// ordena run as a program on a folder: a stable sort by signed code, the
// files it leaves alone, and no stray temporary when it is killed.
#include "clientes.h"
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes movimientos(const std::vector<std::pair<char, int16_t>>& v, const char* marca = "m")
{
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
    crashtest::Run ordena(crashtest::Fault fault = crashtest::Fault::none, int paso = 0) const
    {
        return crashtest::run({SUITE_BIN_DIR "/ordena"}, {"VPC_DRIVE_K=" + raiz.string()}, fault, paso);
    }
    testsupport::Scratch carpeta{"ordena_test"};
    fs::path raiz = carpeta.path();
};

TEST_F(Ordena, SortsBySignedCodeKeepingTheOrderOfEachClient)
{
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
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(raiz / "files"), fs::directory_iterator()), 1);
}

TEST_F(Ordena, MissingFileIsNothingToDo)
{
    EXPECT_EQ(ordena().status, 0);
    EXPECT_FALSE(fs::exists(mov()));
}

TEST_F(Ordena, FileOfTornRecordsIsRefusedAndKept)
{
    Bytes b = movimientos({{'A', 9}, {'A', 1}});
    b.pop_back();
    poner(b);
    auto r = ordena();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("clientes.mov"), std::string::npos);
    EXPECT_EQ(leer(), b);
}

TEST_F(Ordena, KilledAtAnyStepLeavesNoPartOfTheNewFile)
{
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    const Bytes viejo = movimientos({{'A', 9}, {'M', 4}, {'B', 9}, {'A', 1}});
    poner(viejo);
    const int pasos = crashtest::count_steps({SUITE_BIN_DIR "/ordena"}, {"VPC_DRIVE_K=" + raiz.string()}).steps;
    const Bytes ordenado = leer();
    ASSERT_NE(ordenado, viejo);

    // The new file is written without a name; it gets one only just before
    // the rename, so at most one step can leave a second name, and then the
    // whole sorted file under it.
    int con_sobrante = 0;
    for (int paso = 1; paso <= pasos; ++paso) {
        SCOPED_TRACE("killed at change " + std::to_string(paso));
        poner(viejo);
        ASSERT_TRUE(ordena(crashtest::Fault::kill, paso).faulted);
        EXPECT_TRUE(leer() == viejo || leer() == ordenado);
        std::vector<fs::path> sobrantes;
        for (const auto& e : fs::directory_iterator(raiz / "files"))
            if (e.path().filename() != "clientes.mov") sobrantes.push_back(e.path());
        for (const fs::path& p : sobrantes) {
            EXPECT_EQ(p.filename().string()[0], '.') << p;
            EXPECT_EQ(testsupport::read_file(p).value_or(Bytes{}), ordenado) << p;
            fs::remove(p);
        }
        con_sobrante += static_cast<int>(sobrantes.size());
    }
    EXPECT_LE(con_sobrante, 1);
}

} // namespace
