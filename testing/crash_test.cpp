// Crash tests of the writers beside zunda (whose kill tests are in update/):
// ordena replacing the movement file and lexaro saving the dictionary are
// killed, or have the call fail, at each change they make to their files in
// turn. The file they replace is then either the old one or the new one
// whole, never a part, a failure says so and keeps the old one, and running
// the program again ends with every movement or word there.
//
// Then power cuts, for every writer of the suite (veltris, zunda, ordena,
// lexaro): each run is recorded, every state the disk could be left in at
// every point of it is laid out, the suite's own recovery runs on it (the
// next veltris, zunda, ordena or lexaro), and nothing that was confirmed may
// be missing or doubled, nor may anything be left for the user to mend.
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using crashtest::Fault;

// The files of a folder by name, for comparing its states.
using Folder = std::vector<std::pair<std::string, std::string>>;

std::string read_file(const fs::path& p) { return testsupport::read_text(p).value_or(""); }

Folder folder(const fs::path& dir) {
    Folder out;
    for (const std::string& name : testsupport::names_in(dir)) out.emplace_back(name, read_file(dir / name));
    return out;
}

class Crash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
        fs::create_directories(files());
    }
    fs::path files() const { return k_ / "files"; }
    void lay(const Folder& state) const {
        fs::remove_all(files());
        fs::create_directories(files());
        for (const auto& [name, bytes] : state) testsupport::write_file(files() / name, bytes);
    }
    // The folder without the client files lock, which stays once made.
    Folder unlocked() const {
        Folder out;
        for (auto& entry : folder(files()))
            if (entry.first != "clientes.lck") out.push_back(entry);
        return out;
    }
    // The folder without the hidden temporary files a killed replacement leaves.
    Folder visible() const {
        Folder out;
        for (auto& entry : unlocked())
            if (entry.first[0] != '.' && entry.first.find(".bsd.") == std::string::npos &&
                entry.first.find(".cfg.") == std::string::npos)
                out.push_back(entry);
        return out;
    }
    std::vector<std::string> env(const std::string& keys = "") const {
        std::vector<std::string> e = {"VPC_DRIVE_K=" + k_.string(), "VPC_DISPLAY=headless",
                                      "VPC_SPEED=instant"};
        if (!keys.empty()) e.push_back("VPC_KEYS=" + keys);
        return e;
    }
    testsupport::Scratch scratch_{"crash-test"};
    fs::path k_ = scratch_ / "k";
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

// Movements out of order, two of one client and a negative code, and the
// order ordena gives them: by signed code, each client's in turn.
std::string unsorted_movements() {
    return movement('A', 7, "siete") + movement('M', 2, "dos") + movement('B', 7, "siete") +
           movement('A', -3, "menos") + movement('M', 2, "otra");
}
std::string sorted_movements() {
    return movement('A', -3, "menos") + movement('M', 2, "dos") + movement('M', 2, "otra") +
           movement('A', 7, "siete") + movement('B', 7, "siete");
}

TEST_F(Crash, OrdenaLeavesTheOldOrTheSortedFileAndARerunSorts) {
    const std::string old = unsorted_movements(), sorted = sorted_movements();
    const Folder before = {{"clientes.mov", old}}, after = {{"clientes.mov", sorted}};
    const std::vector<std::string> ordena = {SUITE_BIN_DIR "/ordena"};

    lay(before);
    const crashtest::Run clean = crashtest::count_steps(ordena, env());
    const int steps = clean.steps;
    ASSERT_GE(steps, 3); // create, write, rename at least
    ASSERT_EQ(unlocked(), after);

    crashtest::at_every_step(
        clean, {Fault::kill, Fault::fail_once, Fault::fail_all}, [&] { lay(before); },
        [&](Fault fault, int step) {
            crashtest::Run r = crashtest::run(ordena, env(), fault, step);
            ASSERT_TRUE(r.faulted);
            Folder left = visible();
            EXPECT_TRUE(left == before || left == after);
            if (fault != Fault::kill) {
                // Every failure is reported. Before the rename it keeps the
                // old file, and after a single failed call the half-made new
                // one is cleared away too. The last step, the folder's sync
                // after the rename, leaves the sorted file unconfirmed.
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(left, step < steps ? before : after);
                EXPECT_NE(r.output.find("clientes.mov"), std::string::npos) << r.output;
                if (fault == Fault::fail_once && step < steps) {
                    EXPECT_EQ(unlocked(), before);
                }
            }
            crashtest::Run again = crashtest::run(ordena, env());
            EXPECT_EQ(again.status, 0) << again.output;
            EXPECT_EQ(visible(), after);
        });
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
    const Folder before = {{"lexaro.bsd", old}, {"lexaro.cfg", std::string("\x04\x00", 2)}};
    // Add gato, then Salir.
    const std::string session = "{down}{enter}gato{enter}Felino.{enter}{down}{down}{down}{enter}";
    const std::string leave = "{up}{enter}"; // Salir at once: load and save again
    const std::vector<std::string> lexaro = {SUITE_BIN_DIR "/lexaro"};

    lay(before);
    crashtest::Run clean = crashtest::count_steps(lexaro, env(session));
    ASSERT_EQ(clean.status, 0) << clean.output;
    ASSERT_GE(clean.steps, 6); // each of the two files: create, write, rename at least
    const Folder after = folder(files());
    const std::string saved = after[0].second;
    std::multiset<std::string> all = words(old);
    all.insert("gato");
    ASSERT_EQ(words(saved), all);

    crashtest::at_every_step(
        clean, {Fault::kill, Fault::fail_once, Fault::fail_all}, [&] { lay(before); },
        [&](Fault fault, int step) {
            crashtest::Run r = crashtest::run(lexaro, env(session), fault, step);
            ASSERT_TRUE(r.faulted);
            std::string bsd = read_file(files() / "lexaro.bsd");
            EXPECT_TRUE(bsd == old || bsd == saved);

            crashtest::Run again = crashtest::run(lexaro, env(leave));
            EXPECT_EQ(again.status, 0) << again.output;
            std::string now = read_file(files() / "lexaro.bsd");
            EXPECT_TRUE(now.size() == header.size() + 120 * words(now).size() && now.starts_with(header));
            std::multiset<std::string> kept = words(now);
            EXPECT_TRUE(kept == words(old) || kept == all);
            std::string count = read_file(files() / "lexaro.cfg");
            EXPECT_EQ(count, std::string({static_cast<char>(kept.size()), '\0'}));
        });
}

// ---- power cuts ----

using crashtest::Files;

class PowerLoss : public Crash {
protected:
    // Every state a power cut during `rec` could leave, each laid out in turn
    // and given to `check` with the number of changes made before the cut.
    // A state met again at a point with the same `level` is checked once.
    template <typename Level, typename Check>
    void each_cut(const crashtest::Recording& rec, Level level, Check check, int samples = 4) const {
        ASSERT_TRUE(rec.faithful) << "the record of the run misses changes";
        std::set<std::pair<int, Files>> done;
        for (const auto& cut : crashtest::power_cuts(rec, {samples, 1})) {
            if (!done.insert({level(cut.after), cut.files}).second) continue;
            SCOPED_TRACE("power cut after " + std::to_string(cut.after) + " of " +
                         std::to_string(rec.changes.size()) + " changes (" +
                         (cut.after ? crashtest::describe(rec.changes[size_t(cut.after) - 1]) : "none") +
                         "), " + cut.how);
            crashtest::lay(k_, cut.files);
            check(cut);
            if (::testing::Test::HasFailure()) return; // the first state that fails tells it all
        }
    }
    crashtest::Recording recorded(const std::vector<std::string>& argv, const std::string& keys = "") const {
        return crashtest::record(argv, env(keys), k_);
    }
    // A file of the state; "" when missing.
    static std::string in(const Files& f, const std::string& name) {
        auto it = f.find("files/" + name);
        return it == f.end() ? std::string() : it->second;
    }
    // The state without hidden leftovers of replacements and without the
    // client files lock, which stays once made.
    static Files visible(const Files& f) {
        Files out;
        for (const auto& [name, bytes] : f)
            if (name.rfind("files/.", 0) != 0 && name != "files/clientes.lck") out[name] = bytes;
        return out;
    }
};

// The client record, 66 bytes: code, then names padded with zeros.
std::string client(int16_t code, const std::string& name, const std::string& phone = "900") {
    std::string c(66, '\0');
    c[0] = static_cast<char>(code & 0xFF);
    c[1] = static_cast<char>((code >> 8) & 0xFF);
    c.replace(2, name.size(), name);
    c.replace(13, 3, "Ape");
    c.replace(34, 3, "Dir");
    c.replace(55, phone.size(), phone);
    return c;
}

// The clients of a master file by code, and whether it is whole records.
std::multimap<int16_t, std::string> clients(const std::string& master) {
    std::multimap<int16_t, std::string> out;
    for (size_t at = 0; at + 66 <= master.size(); at += 66)
        out.emplace(static_cast<int16_t>(static_cast<uint8_t>(master[at]) |
                                         (static_cast<uint8_t>(master[at + 1]) << 8)),
                    master.substr(at, 66));
    return out;
}

std::string movement_of(char tipo, const std::string& c) {
    std::string m(63, '\0');
    m[0] = tipo;
    m.replace(1, 2, c, 0, 2);
    m.replace(3, 10, c, 2, 10);
    m.replace(13, 20, c, 13, 20);
    m.replace(33, 20, c, 34, 20);
    m.replace(53, 10, c, 55, 10);
    return m;
}

// zunda: whatever a cut leaves, the next run ends with the merged master, the
// movements and the old master gone and each deleted client in the log; once
// a run has ended, a cut leaves exactly what it left.
struct ZundaCase {
    const char* name;
    Files before;
    std::string merged;     // clientes.dat at the end ("": none)
    std::string deleted;    // clientes.log at the end
    std::string aside = ""; // clientes.res at the end ("": none)
};
void PrintTo(const ZundaCase& c, std::ostream* os) { *os << c.name; }

class ZundaPowerLoss : public PowerLoss, public ::testing::WithParamInterface<ZundaCase> {};

TEST_P(ZundaPowerLoss, TheNextRunEndsTheMergeWhole) {
    const ZundaCase& c = GetParam();
    crashtest::lay(k_, c.before);
    const std::vector<std::string> zunda = {SUITE_BIN_DIR "/zunda"};
    auto rec = recorded(zunda);
    ASSERT_EQ(rec.run.status, 0) << rec.run.output;
    const Files after = crashtest::snapshot(k_);
    ASSERT_EQ(in(after, "clientes.dat"), c.merged);
    const int end = static_cast<int>(rec.changes.size());

    each_cut(
        rec, [&](int at) { return at == end; },
        [&](const crashtest::PowerCut& cut) {
            if (cut.after == end) {
                EXPECT_EQ(cut.files, after) << "a finished merge came undone";
            }
            crashtest::Run again = crashtest::run(zunda, env());
            EXPECT_EQ(again.status, 0) << again.output;
            Files now = crashtest::snapshot(k_);
            EXPECT_EQ(in(now, "clientes.dat"), c.merged);
            EXPECT_FALSE(now.contains("files/clientes.tmp"));
            EXPECT_FALSE(now.contains("files/clientes.mov"));
            // What was damage is set aside once; a state zunda itself left
            // never is.
            EXPECT_EQ(in(now, "clientes.res"), c.aside) << again.output;
            EXPECT_EQ(now.contains("files/clientes.res"), !c.aside.empty());
            // Each deleted client is in the log exactly once, wherever the cut fell.
            EXPECT_EQ(in(now, "clientes.log"), c.deleted);
            EXPECT_FALSE(now.contains("files/clientes.lgn"));
        });
}

INSTANTIATE_TEST_SUITE_P(
    Cut, ZundaPowerLoss,
    ::testing::Values(ZundaCase{"Merge",
                                {{"files/clientes.dat", client(1, "Uno") + client(2, "Dos") +
                                                            client(3, "Tres") + client(4, "Cuatro")},
                                 {"files/clientes.mov", movement_of('B', client(2, "Otro", "700")) +
                                                            movement_of('M', client(3, "Tres", "611")) +
                                                            movement_of('A', client(9, "Nueve"))}},
                                client(1, "Uno") + client(3, "Tres", "611") + client(4, "Cuatro") +
                                    client(9, "Nueve"),
                                client(2, "Dos")},
                      ZundaCase{"FirstRun",
                                {{"files/clientes.mov",
                                  movement_of('A', client(1, "Uno")) + movement_of('A', client(2, "Dos"))}},
                                client(1, "Uno") + client(2, "Dos"),
                                ""},
                      // Runs cut off half way: the old master goes back over the new one
                      // begun (here torn), and an empty one (a first run) goes away with it.
                      ZundaCase{"PutsTheOldMasterBack",
                                {{"files/clientes.tmp", client(1, "Uno") + client(2, "Dos")},
                                 {"files/clientes.dat", client(1, "Uno") + client(2, "Dos").substr(0, 30)},
                                 {"files/clientes.mov", movement_of('A', client(3, "Tres"))}},
                                client(1, "Uno") + client(2, "Dos") + client(3, "Tres"),
                                ""},
                      ZundaCase{"DropsAnUnfinishedFirstMaster",
                                {{"files/clientes.tmp", ""},
                                 {"files/clientes.dat", client(1, "Uno") + client(2, "Dos").substr(0, 30)},
                                 {"files/clientes.mov",
                                  movement_of('A', client(1, "Uno")) + movement_of('A', client(2, "Dos"))}},
                                client(1, "Uno") + client(2, "Dos"),
                                ""},
                      // A torn end of the master and of the log, each kept in clientes.res.
                      ZundaCase{"SetsTornEndsAside",
                                {{"files/clientes.dat", client(1, "Uno") + client(2, "Dos") + "xyz"},
                                 {"files/clientes.log", client(7, "Siete") + "log"},
                                 {"files/clientes.mov", movement_of('B', client(2, "Otro", "700"))}},
                                client(1, "Uno"),
                                client(7, "Siete") + client(2, "Dos"),
                                "xyzlog"},
                      // A run stopped once its merge was decided: the new log takes the
                      // old one's place and the old master goes.
                      ZundaCase{"FinishesADecidedMerge",
                                {{"files/clientes.tmp", client(1, "Uno") + client(2, "Dos")},
                                 {"files/clientes.dat", client(1, "Uno")},
                                 {"files/clientes.log", client(7, "Siete")},
                                 {"files/clientes.lgn", client(7, "Siete") + client(2, "Dos")}},
                                client(1, "Uno"),
                                client(7, "Siete") + client(2, "Dos")},
                      // Stopped later still, the old master gone, the new log's name left.
                      ZundaCase{"FinishesADecidedMergeWithoutTheOldMaster",
                                {{"files/clientes.dat", client(1, "Uno")},
                                 {"files/clientes.log", client(7, "Siete") + client(2, "Dos")},
                                 {"files/clientes.lgn", client(7, "Siete") + client(2, "Dos")}},
                                client(1, "Uno"),
                                client(7, "Siete") + client(2, "Dos")},
                      // A lone old master with no movements is the master.
                      ZundaCase{"TakesALoneOldMasterBack",
                                {{"files/clientes.tmp", client(1, "Uno") + client(2, "Dos")}},
                                client(1, "Uno") + client(2, "Dos"),
                                ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A sync that fails (of a file's data or of a folder's names) is reported by
// the program that met it, which confirms nothing it was to make certain:
// zunda stops with its message and status 1; lexaro, whose dictionary save
// it was, says it could not save and waits for a key, here the end of its
// script (status 3), while a failed sync of the count file, which only paces
// the next loading bar, is passed over; veltris takes back the movement
// whose sync failed.
struct FailedSync {
    int syncs_before; // the syncs the run made before the failed one
    crashtest::Run run;
    Files left; // drive K after the run
};

// Each sync of the run in turn made to fail once.
std::vector<FailedSync> failed_syncs(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env, const fs::path& k,
                                     const Files& fixture) {
    crashtest::lay(k, fixture);
    std::vector<FailedSync> out;
    crashtest::at_every_step(
        crashtest::count_steps(argv, env), {Fault::fail_once}, [&] { crashtest::lay(k, fixture); },
        [&](Fault fault, int at) {
            auto rec = crashtest::record(argv, env, k, fault, at);
            int syncs = 0;
            for (const auto& c : rec.changes) {
                if (c.kind == crashtest::Change::Kind::sync_failed) {
                    out.push_back({syncs, rec.run, crashtest::snapshot(k)});
                    break;
                }
                syncs += c.kind == crashtest::Change::Kind::sync_file ||
                         c.kind == crashtest::Change::Kind::sync_folder;
            }
        });
    return out;
}

TEST_F(PowerLoss, AFailedSyncIsReportedByTheProgramThatMetIt) {
    const Files merge = {
        {"files/clientes.dat", client(1, "Uno") + client(2, "Dos")},
        {"files/clientes.mov", movement_of('B', client(2, "Dos")) + movement_of('A', client(3, "Tres"))}};
    auto zunda = failed_syncs({SUITE_BIN_DIR "/zunda"}, env(), k_, merge);
    EXPECT_GE(zunda.size(),
              4u); // the new master, the new log, and their folder before and after the decision
    for (const auto& f : zunda) {
        EXPECT_EQ(f.run.status, 1) << "sync " << f.syncs_before + 1;
        EXPECT_NE(f.run.output.find("Error: no se puede actualizar el fichero de clientes."),
                  std::string::npos)
            << f.run.output;
    }

    const std::string dictionary = header + record("casa", "Edificio.");
    auto lexaro =
        failed_syncs({SUITE_BIN_DIR "/lexaro"}, env("{up}{enter}"), k_,
                     {{"files/lexaro.bsd", dictionary}, {"files/lexaro.cfg", std::string("\x01\x00", 2)}});
    ASSERT_EQ(lexaro.size(), 4u); // each file's data, then its folder
    for (const auto& f : lexaro)
        EXPECT_EQ(f.run.status, f.syncs_before < 2 ? 3 : 0) << "sync " << f.syncs_before + 1 << f.run.output;

    // veltris: a deletion whose movement makes clientes.mov (no counter is
    // written after it). Whichever sync fails, the file's data or its
    // folder's new name, the deletion is taken back: no movement is left
    // that the screen did not confirm.
    auto veltris =
        failed_syncs({SUITE_BIN_DIR "/veltris"}, env("{enter}{down}{enter}2{enter}sx{esc}{esc}"), k_,
                     {{"files/clientes.dat", client(1, "Uno") + client(2, "Dos")},
                      {"files/clientes.cdg", std::string("\x02\x00", 2)}});
    EXPECT_GE(veltris.size(), 2u); // the movement's data, then its folder
    for (const auto& f : veltris)
        EXPECT_FALSE(f.left.contains("files/clientes.mov")) << "sync " << f.syncs_before + 1 << f.run.output;
}

// ordena: the movement file is the old one or the sorted one whole at every
// point, a rerun sorts it, and once ordena has ended it stays sorted.
TEST_F(PowerLoss, OrdenaKeepsEveryMovement) {
    const std::string old = unsorted_movements(), sorted = sorted_movements();
    const std::vector<std::string> ordena = {SUITE_BIN_DIR "/ordena"};
    crashtest::lay(k_, {{"files/clientes.mov", old}});
    auto rec = recorded(ordena);
    ASSERT_EQ(rec.run.status, 0) << rec.run.output;
    const int end = static_cast<int>(rec.changes.size());

    each_cut(
        rec, [&](int at) { return at == end; },
        [&](const crashtest::PowerCut& cut) {
            const Files left = visible(cut.files);
            if (cut.after == end) {
                EXPECT_EQ(left, (Files{{"files/clientes.mov", sorted}})) << "the sort came undone";
            } else {
                EXPECT_TRUE(left == (Files{{"files/clientes.mov", old}}) ||
                            left == (Files{{"files/clientes.mov", sorted}}));
            }
            crashtest::Run again = crashtest::run(ordena, env());
            EXPECT_EQ(again.status, 0) << again.output;
            EXPECT_EQ(visible(crashtest::snapshot(k_)), (Files{{"files/clientes.mov", sorted}}));
        });
}

// lexaro: the dictionary holds the old words or the saved ones at every
// point, the next start loads them and saves them whole, and once lexaro has
// ended its save stays.
TEST_F(PowerLoss, LexaroKeepsEveryWord) {
    const std::string old =
        header + record("casa", "Edificio.") + record("perro", "Animal.") + record("zorro", "Animal astuto.");
    const std::string session = "{down}{enter}gato{enter}Felino.{enter}{down}{down}{down}{enter}";
    const std::string leave = "{up}{enter}";
    const std::vector<std::string> lexaro = {SUITE_BIN_DIR "/lexaro"};
    crashtest::lay(k_, {{"files/lexaro.bsd", old}, {"files/lexaro.cfg", std::string("\x03\x00", 2)}});
    auto rec = recorded(lexaro, session);
    ASSERT_EQ(rec.run.status, 0) << rec.run.output;
    const Files after = crashtest::snapshot(k_);
    std::multiset<std::string> all = words(old);
    all.insert("gato");
    ASSERT_EQ(words(in(after, "lexaro.bsd")), all);
    const int end = static_cast<int>(rec.changes.size());

    each_cut(
        rec, [&](int at) { return at == end; },
        [&](const crashtest::PowerCut& cut) {
            std::multiset<std::string> left = words(in(cut.files, "lexaro.bsd"));
            if (cut.after == end) {
                EXPECT_EQ(visible(cut.files), after) << "a finished save came undone";
            } else {
                EXPECT_TRUE(left == words(old) || left == all);
            }
            crashtest::Run again = crashtest::run(lexaro, env(leave));
            EXPECT_EQ(again.status, 0) << again.output;
            std::string now = read_file(files() / "lexaro.bsd");
            EXPECT_TRUE(now.starts_with(header) && now.size() == header.size() + 120 * words(now).size());
            EXPECT_EQ(words(now), left);
            EXPECT_EQ(read_file(files() / "lexaro.cfg"), std::string({static_cast<char>(left.size()), '\0'}));
        },
        2);
}

// veltris: a deletion, an addition and a change, each confirmed on screen.
// After a cut the next veltris adds one more client, and ordena and zunda
// merge: every confirmed movement is in the master once, the one under way
// at most once, and the new client has a code of its own.
TEST_F(PowerLoss, VeltrisKeepsEveryConfirmedMovement) {
    const std::string uno = client(1, "Uno"), dos = client(2, "Dos"), tres = client(3, "Tres");
    crashtest::lay(
        k_, {{"files/clientes.dat", uno + dos + tres}, {"files/clientes.cdg", std::string("\x03\x00", 2)}});
    const Files fixture = crashtest::snapshot(k_);
    const std::vector<std::string> steps = {
        "{down}{enter}2{enter}s",                                               // delete 2
        "{up}{enter}Ana{enter}Ape{enter}Dir{enter}900{enter}s",                 // add Ana, code 4
        "{down}{down}{enter}3{enter}{down}{down}{down}{enter}611{enter}{esc}s", // change 3's telephone
    };
    // The master once the first k of them are merged.
    const std::vector<std::string> merged = {uno + dos + tres, uno + tres, uno + tres + client(4, "Ana"),
                                             uno + client(3, "Tres", "611") + client(4, "Ana")};
    const std::vector<std::string> veltris = {SUITE_BIN_DIR "/veltris"};
    // Where each step is confirmed: the changes of a session of the first k
    // steps, which are the first changes of the whole session.
    std::vector<int> confirmed = {0};
    crashtest::Recording rec;
    for (size_t k = 1; k <= steps.size(); ++k) {
        std::string keys = "{enter}";
        for (size_t i = 0; i < k; ++i) keys += steps[i];
        crashtest::lay(k_, fixture);
        rec = recorded(veltris, keys + "{esc}{esc}");
        ASSERT_EQ(rec.run.status, 0) << rec.run.output;
        confirmed.push_back(static_cast<int>(rec.changes.size()));
    }
    auto level = [&](int at) {
        return static_cast<int>(std::upper_bound(confirmed.begin(), confirmed.end(), at) -
                                confirmed.begin()) -
               1;
    };
    // A session that has ended survives a cut whole, the counter included:
    // one that went back would give a deleted client's code out again.
    const Files after = visible(crashtest::snapshot(k_));

    each_cut(
        rec, level,
        [&](const crashtest::PowerCut& cut) {
            if (cut.after == confirmed.back()) {
                EXPECT_EQ(visible(cut.files), after) << "a finished session came undone";
            }
            const auto k = static_cast<size_t>(level(cut.after));
            crashtest::Run add = crashtest::run(
                veltris, env("{enter}{enter}Zoe{enter}Ape{enter}Dir{enter}900{enter}s{esc}{esc}"));
            ASSERT_EQ(add.status, 0) << add.output;
            crashtest::Run sort = crashtest::run({SUITE_BIN_DIR "/ordena"}, env());
            ASSERT_EQ(sort.status, 0) << sort.output;
            crashtest::Run merge = crashtest::run({SUITE_BIN_DIR "/zunda"}, env());
            ASSERT_EQ(merge.status, 0) << merge.output;
            auto master = clients(read_file(files() / "clientes.dat"));
            // Zoe, once, with a code no one else has.
            std::string rest;
            int zoes = 0;
            for (const auto& [code, r] : master) {
                if (r.substr(2, 3) == "Zoe") {
                    ++zoes;
                    EXPECT_EQ(master.count(code), 1u) << "code " << code << " given out twice";
                } else {
                    rest += r;
                }
            }
            EXPECT_EQ(zoes, 1);
            bool whole = rest == merged[k] || (k + 1 < merged.size() && rest == merged[k + 1]);
            EXPECT_TRUE(whole) << k << " steps confirmed, the master holds " << rest.size() / 66 << " others";
        },
        2);
}
// veltris: an addition whose movement or counter cannot be stored is taken
// back and reported. A power cut after that report never brings the
// movement back (the user, told it failed, would type the client again),
// whether it began the movement file or followed a pending movement.
TEST_F(PowerLoss, VeltrisAdditionReportedAsFailedNeverComesBack) {
    const std::vector<std::string> veltris = {SUITE_BIN_DIR "/veltris"};
    // Ana added; a key for the error window, which the menu ignores otherwise.
    const std::string keys = "{enter}{enter}Ana{enter}Ape{enter}Dir{enter}900{enter}sx{esc}{esc}";
    for (const std::string& pending : {std::string(), movement_of('B', client(2, "Dos"))}) {
        SCOPED_TRACE(pending.empty() ? "no movement file" : "a pending movement");
        Files fixture = {{"files/clientes.dat", client(1, "Uno") + client(2, "Dos")},
                         {"files/clientes.cdg", std::string("\x02\x00", 2)}};
        if (!pending.empty()) fixture["files/clientes.mov"] = pending;
        crashtest::lay(k_, fixture);
        const crashtest::Run clean = crashtest::count_steps(veltris, env(keys));
        ASSERT_GE(clean.steps, 3);
        int failed = 0;
        auto step = [&](Fault fault, int at) {
            auto rec = crashtest::record(veltris, env(keys), k_, fault, at);
            ASSERT_TRUE(rec.run.faulted);
            const Files left = crashtest::snapshot(k_);
            if (in(left, "clientes.mov") != pending) {
                // Stored after all, then whole: the movement and its counter.
                EXPECT_EQ(in(left, "clientes.mov"), pending + movement_of('A', client(3, "Ana")));
                EXPECT_EQ(in(left, "clientes.cdg"), std::string("\x03\x00", 2))
                    << "a movement kept without its counter";
                return;
            }
            ++failed;
            const int end = static_cast<int>(rec.changes.size());
            each_cut(
                rec, [&](int after) { return after == end; },
                [&](const crashtest::PowerCut& cut) {
                    if (cut.after == end) {
                        EXPECT_EQ(in(cut.files, "clientes.mov"), pending) << "a failed addition came back";
                        EXPECT_EQ(cut.files.contains("files/clientes.mov"), !pending.empty());
                    }
                });
        };
        ASSERT_NO_FATAL_FAILURE(crashtest::at_every_step(
            clean, {Fault::fail_once}, [&] { crashtest::lay(k_, fixture); }, step));
        EXPECT_GT(failed, 0);
    }
}

} // namespace
