// Every program's command line: --help and --version answer on standard
// output with status 0, any argument a program does not take is refused with
// a one-line usage on standard error and status 2, and none of these runs
// reads or writes a file. Each run starts on drive K holding a pending
// movement and a dictionary, with a key script that would merge them, a
// snapshot folder named and a settings file that names a trace file: the
// whole scratch folder must come out byte for byte as it went in.
#include "clientes.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, testsupport::Bytes>; // path -> bytes; folders map to nothing

Tree tree_of(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        tree[name] =
            entry.is_regular_file() ? testsupport::read_file(entry.path()).value() : testsupport::Bytes{};
    }
    return tree;
}

clientes socio(int16_t codigo, const char* nombre) {
    clientes c{};
    c.codigo = codigo;
    std::strcpy(c.nombre, nombre);
    std::strcpy(c.apellidos, "Ruiz");
    std::strcpy(c.direccion, "Calle Mayor 1");
    std::strcpy(c.telefono, "910000000");
    return c;
}

// Drive K as a user leaves it between runs: one client on file, one addition
// not merged yet, and a dictionary of one word.
void fill_drive_k(const fs::path& files) {
    testsupport::write_file(files / "clientes.dat", codificar(std::vector<clientes>{socio(1, "Ana")}));
    testsupport::write_file(files / "clientes.mov",
                            codificar(std::vector<movi>{movimiento('A', socio(2, "Luis"))}));
    testsupport::write_file(files / "clientes.cdg", testsupport::Bytes{2, 0});
    std::string bsd = "Fichero del diccionario";
    bsd += std::string("\x0a\x00", 2);
    std::string record(120, '\0');
    record.replace(0, 4, "casa");
    record.replace(20, 18, "lugar donde se vive");
    testsupport::write_file(files / "lexaro.bsd", bsd + record);
    testsupport::write_file(files / "lexaro.cfg", testsupport::Bytes{1, 0});
}

struct Program {
    const char* name;
    const char* folder;   // of its sources, where its about.txt is
    bool takes_arguments; // qorlink: its own grammar beyond a sole --help or --version
    bool reads_settings;  // the VPC_ settings, whose --help names the settings file
};

const Program programs[] = {{"veltris", "videoclub", false, true},   {"zunda", "update", false, true},
                            {"ordena", "tools/ordena", false, true}, {"lexaro", "dictionary", false, true},
                            {"kobran4", "demo3d", false, true},      {"qorlink", "linkdriver", true, false},
                            {"pindor", "mousecursor", false, true},  {"VORLAX", "xms", false, true},
                            {"zudaza", "greeting", false, false},    {"muestra", "widgets/demo", false, true},
                            {"dalvent", "tools/dalvent", true, true}};

// A section of an about.txt: the lines after its "[name]" line up to the
// next such line, less the blank lines at its end.
std::string section(const std::string& about, const std::string& name) {
    std::istringstream in(about);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.starts_with('[') && line.ends_with(']')) {
            if (inside) break;
            inside = line == "[" + name + "]";
        } else if (inside) {
            text += line + "\n";
        }
    }
    while (text.ends_with("\n\n")) text.pop_back();
    return text;
}

enum class Expect { help, version, refused };

struct Case {
    std::vector<std::string> args;
    Expect expect;
};

const Case cases[] = {
    {{"--help"}, Expect::help},
    {{"--version"}, Expect::version},
    {{"-x"}, Expect::refused},
    {{"clientes.dat"}, Expect::refused},
    {{"--help", "--version"}, Expect::refused},
    {{"--versio"}, Expect::refused},
};

class Arguments : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(scratch / "work");
        fs::create_directories(scratch / "home");
        fs::create_directories(scratch / "shots");
        fill_drive_k(scratch / "k" / "files");
        testsupport::write_file(scratch / "config" / "dalvent" / "dalvent.conf",
                                "VPC_TRACE=" + (scratch / "trace").string() + "\n");
    }

    testsupport::Result run(const std::string& program, const std::vector<std::string>& args) const {
        // Enter on the client menu, down to "5.- Actualizar", Enter: the merge.
        return testsupport::run(
            {SUITE_BIN_DIR "/" + program,
             args,
             {"VPC_DISPLAY=headless", "VPC_DRIVE_K=" + (scratch / "k").string(),
              "HOME=" + (scratch / "home").string(), "XDG_DATA_HOME", "VPC_TRACE",
              "XDG_CONFIG_HOME=" + (scratch / "config").string(), "VPC_SHOTS=" + (scratch / "shots").string(),
              "VPC_KEYS={enter}{down}{down}{down}{down}{enter}{enter}{enter}{esc}{esc}",
              "TMPDIR=" + (scratch / "work").string()},
             "s\ns\n",
             scratch / "work"});
    }

    testsupport::Scratch scratch{"arguments_test"};
};

TEST_F(Arguments, AnsweredOrRefusedWithoutTouchingAFile) {
    const Tree before = tree_of(scratch.path());
    for (const Program& p : programs) {
        for (const Case& c : cases) {
            if (p.takes_arguments && c.expect == Expect::refused) continue;
            std::string shown = p.name;
            for (const auto& a : c.args) shown += " " + a;
            SCOPED_TRACE(shown);
            testsupport::Result r = run(p.name, c.args);
            switch (c.expect) {
            case Expect::help:
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.out.rfind(std::string(p.name) + " - ", 0), 0u) << r.out;
                EXPECT_NE(r.out.find("README"), std::string::npos) << r.out;
                EXPECT_NE(r.out.find("man 7 dalvent"), std::string::npos) << r.out;
                EXPECT_EQ(r.out.find("$XDG_CONFIG_HOME/dalvent/dalvent.conf") != std::string::npos,
                          p.reads_settings)
                    << r.out;
                EXPECT_EQ(r.err, "");
                break;
            case Expect::version:
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.out.rfind(std::string(p.name) + " (dalvent) ", 0), 0u) << r.out;
                EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
                EXPECT_EQ(r.err, "");
                break;
            case Expect::refused:
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
                EXPECT_NE(r.err.find(std::string(p.name) + " [--help | --version]"), std::string::npos)
                    << r.err;
                break;
            }
            ASSERT_EQ(tree_of(scratch.path()), before) << "files changed";
        }
    }
}

// What a program says of itself is what its about.txt holds: its --help
// starts with its name, its summary and its help text, whole.
TEST_F(Arguments, HelpIsTheAboutTextOfItsFolder) {
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string about =
            testsupport::read_text(fs::path(SUITE_SOURCE_DIR) / p.folder / "about.txt").value_or("");
        const std::string summary = section(about, "summary"), help = section(about, "help");
        ASSERT_FALSE(summary.empty() || help.empty()) << about;
        const std::string expected = p.name + (" - " + summary) + "\n" + help;
        const std::string out = run(p.name, {"--help"}).out;
        EXPECT_EQ(out.substr(0, expected.size()), expected);
    }
}

// The fixture is live: the same drive, script, input and settings file
// merge the movement and write the trace when a program is started as
// veltris starts it, with no arguments.
TEST_F(Arguments, WithoutArgumentsTheFixtureIsMerged) {
    EXPECT_EQ(run("zunda", {}).status, 0);
    EXPECT_FALSE(fs::exists(scratch / "k" / "files" / "clientes.mov"));
    EXPECT_EQ(fs::file_size(scratch / "k" / "files" / "clientes.dat"), 2 * TAM_CLIENTE);
    EXPECT_TRUE(fs::exists(scratch / "trace"));
    EXPECT_EQ(run("zudaza", {}).out, "Hola Mundo");
}

} // namespace
