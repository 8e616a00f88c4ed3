// Crash tests of the writers beside zunda (whose own are in update/): ordena
// replacing the movement file and lexaro saving the dictionary are killed,
// or have the call fail, at each change they make to their files in turn.
// The file they replace is then either the old one or the new one whole,
// never a part, a failure says so and keeps the old one, and running the
// program again ends with every movement or word there.
#include "crashtest.h"
#include "files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using crashtest::Fault;

const Fault faults[] = {Fault::kill, Fault::fail_once, Fault::fail_all};

std::string fault_name(Fault f) {
    return f == Fault::kill ? "kill" : f == Fault::fail_once ? "fail once" : "fail from then on";
}

class Crash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
        k_ = fuzz::scratch_drive("crash-test");
    }
    void TearDown() override {
        if (!k_.empty()) fs::remove_all(k_.parent_path());
    }
    fs::path files() const { return k_ / "files"; }
    void lay(const fuzz::Folder& state) const {
        fs::remove_all(files());
        fs::create_directories(files());
        for (const auto& [name, bytes] : state) fuzz::write_file(files() / name, bytes);
    }
    // The folder without the client files lock, which stays once made.
    fuzz::Folder unlocked() const {
        fuzz::Folder out;
        for (auto& entry : fuzz::folder(files()))
            if (entry.first != "clientes.lck") out.push_back(entry);
        return out;
    }
    // The folder without the hidden temporary files a killed replacement leaves.
    fuzz::Folder visible() const {
        fuzz::Folder out;
        for (auto& entry : unlocked())
            if (entry.first[0] != '.' && entry.first.find(".bsd.") == std::string::npos &&
                entry.first.find(".cfg.") == std::string::npos)
                out.push_back(entry);
        return out;
    }
    std::vector<std::string> env(const std::string& keys = "") const {
        std::vector<std::string> e = {"VPC_DRIVE_K=" + k_.string(), "VPC_DISPLAY=headless", "VPC_SPEED=instant"};
        if (!keys.empty()) e.push_back("VPC_KEYS=" + keys);
        return e;
    }
    fs::path k_;
};

// ---- ordena ----

std::string movement(char tipo, int16_t code, const std::string& name) {
    std::string m(63, '\0');
    m[0] = tipo;
    m[1] = static_cast<char>(code & 0xFF);
    m[2] = static_cast<char>((code >> 8) & 0xFF);
    m.replace(3, name.size(), name);
    return m;
}

TEST_F(Crash, OrdenaLeavesTheOldOrTheSortedFileAndARerunSorts) {
    const std::string old = movement('A', 7, "siete") + movement('M', 2, "dos") + movement('B', 7, "siete") +
                            movement('A', -3, "menos") + movement('M', 2, "otra");
    const std::string sorted = movement('A', -3, "menos") + movement('M', 2, "dos") + movement('M', 2, "otra") +
                               movement('A', 7, "siete") + movement('B', 7, "siete");
    const fuzz::Folder before = {{"clientes.mov", old}}, after = {{"clientes.mov", sorted}};
    const std::vector<std::string> ordena = {SUITE_BIN_DIR "/ordena"};

    lay(before);
    const int steps = crashtest::count_steps(ordena, env()).steps;
    ASSERT_GE(steps, 3); // create, write, rename at least
    ASSERT_EQ(unlocked(), after);

    for (Fault fault : faults) {
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(fault_name(fault) + " at change " + std::to_string(step));
            lay(before);
            crashtest::Run r = crashtest::run(ordena, env(), fault, step);
            ASSERT_TRUE(r.faulted);
            fuzz::Folder left = visible();
            EXPECT_TRUE(left == before || left == after);
            if (fault != Fault::kill && r.status != 0) {
                // A failure is reported and keeps the old file; after a single
                // failed call the half-made new one is cleared away too.
                EXPECT_EQ(left, before);
                EXPECT_NE(r.output.find("clientes.mov"), std::string::npos) << r.output;
                if (fault == Fault::fail_once) {
                    EXPECT_EQ(unlocked(), before);
                }
            }
            crashtest::Run again = crashtest::run(ordena, env());
            EXPECT_EQ(again.status, 0) << again.output;
            EXPECT_EQ(visible(), after);
        }
    }
}

// ---- lexaro ----

std::string record(const std::string& word, const std::string& definition) {
    std::string r(120, '\0');
    r.replace(0, word.size(), word);
    r.replace(20, definition.size(), definition);
    return r;
}

const std::string header("Fichero del diccionario\n\0", 25);

// The words of a dictionary file, as a multiset; nothing when it is not one.
std::multiset<std::string> words(const std::string& file) {
    std::multiset<std::string> out;
    for (size_t at = header.size(); at + 120 <= file.size(); at += 120)
        out.insert(file.substr(at, 20).c_str());
    return out;
}

TEST_F(Crash, LexaroSaveKeepsEveryWordAtEveryStep) {
    const std::string old = header + record("casa", "Edificio.") + record("perro", "Animal.") +
                            record("zorro", "Animal astuto.") + record("yo", "Sin cubo.");
    const fuzz::Folder before = {{"lexaro.bsd", old}, {"lexaro.cfg", std::string("\x04\x00", 2)}};
    // Add gato, then Salir.
    const std::string session = "{down}{enter}gato{enter}Felino.{enter}{down}{down}{down}{enter}";
    const std::string leave = "{up}{enter}"; // Salir at once: load and save again
    const std::vector<std::string> lexaro = {SUITE_BIN_DIR "/lexaro"};

    lay(before);
    crashtest::Run clean = crashtest::count_steps(lexaro, env(session));
    ASSERT_EQ(clean.status, 0) << clean.output;
    const int steps = clean.steps;
    ASSERT_GE(steps, 6); // each of the two files: create, write, rename at least
    const fuzz::Folder after = fuzz::folder(files());
    const std::string saved = after[0].second;
    std::multiset<std::string> all = words(old);
    all.insert("gato");
    ASSERT_EQ(words(saved), all);

    for (Fault fault : faults) {
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(fault_name(fault) + " at change " + std::to_string(step));
            lay(before);
            crashtest::Run r = crashtest::run(lexaro, env(session), fault, step);
            ASSERT_TRUE(r.faulted);
            std::string bsd = fuzz::read_file(files() / "lexaro.bsd");
            EXPECT_TRUE(bsd == old || bsd == saved);

            crashtest::Run again = crashtest::run(lexaro, env(leave));
            EXPECT_EQ(again.status, 0) << again.output;
            std::string now = fuzz::read_file(files() / "lexaro.bsd");
            EXPECT_TRUE(now.size() == header.size() + 120 * words(now).size() && now.starts_with(header));
            std::multiset<std::string> kept = words(now);
            EXPECT_TRUE(kept == words(old) || kept == all);
            std::string count = fuzz::read_file(files() / "lexaro.cfg");
            EXPECT_EQ(count, std::string({static_cast<char>(kept.size()), '\0'}));
        }
    }
}

} // namespace
