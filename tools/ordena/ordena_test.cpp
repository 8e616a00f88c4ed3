// ordena run as a program on a folder: a stable sort by signed code, and the
// files it leaves alone.
#include "clientes.h"
#include "crashtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    void SetUp() override
    {
        raiz = fs::temp_directory_path() / ("ordena_test_" + std::to_string(::getpid()));
        fs::remove_all(raiz);
        fs::create_directories(raiz / "files");
    }
    void TearDown() override { fs::remove_all(raiz); }
    fs::path mov() const { return raiz / "files" / "clientes.mov"; }
    void poner(const Bytes& b) const
    {
        std::ofstream(mov(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes leer() const
    {
        std::ifstream in(mov(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    crashtest::Run ordena() const
    {
        return crashtest::run({SUITE_BIN_DIR "/ordena"}, {"VPC_DRIVE_K=" + raiz.string()});
    }
    fs::path raiz;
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

} // namespace
