// The settings: every program refuses at start, with one line and status 2,
// a setting it cannot honour, before it touches anything; the settings file
// is honoured under the environment and its wrong lines are reported.
#include "pc/machine.h"
#include "pc/settings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using testsupport::write_file;

// Every file under `root` with its size: what a run must leave as it was.
std::map<std::string, uintmax_t> tree(const fs::path& root) {
    std::map<std::string, uintmax_t> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = e.is_regular_file() ? e.file_size() : 0;
    return files;
}

// The programs that run on the emulated PC (dalvent with a command: it reads
// the settings once it works on drive K), the two native ones that read no
// setting of it, and the build's own tool that draws the icons.
const char* const pc_programs[] = {"veltris", "zunda",  "ordena",  "lexaro", "kobran4",
                                   "pindor",  "VORLAX", "muestra", "dalvent"};
const char* const native_programs[] = {"qorlink", "zudaza", "iconize"};

TEST(SettingsAtStart, EveryProgramRefusesASettingItCannotHonour) {
    std::set<std::string> known(std::begin(pc_programs), std::end(pc_programs));
    known.insert(std::begin(native_programs), std::end(native_programs));
    for (auto& e : fs::directory_iterator(SUITE_BIN_DIR))
        EXPECT_TRUE(known.count(e.path().filename().string()))
            << e.path() << ": a program this test does not know";

    testsupport::Scratch scratch{"settings_start"};
    const fs::path k = scratch / "k", shots = scratch / "shots", config = scratch / "config";
    fs::create_directories(k / "files");
    fs::create_directories(shots);
    fs::create_directories(scratch / "keys_folder");
    write_file(scratch / "big_script", std::string((1 << 20) + 1, 'a'));
    write_file(scratch / "a_file", "x");
    write_file(config / "bad" / "dalvent" / "dalvent.conf",
               "# the lines of a careful user\nVPC_SPEED=fast\n");

    struct Case {
        std::string setting; // NAME=VALUE, on top of the sound settings below
        std::string named;   // what the message must name
    } cases[] = {
        {"VPC_KEYS=@" + (scratch / "keys_folder").string(), "VPC_KEYS"},
        {"VPC_KEYS=@" + (scratch / "no_such_script").string(), "VPC_KEYS"},
        {"VPC_KEYS=@" + (scratch / "big_script").string(), "VPC_KEYS"},
        {"VPC_KEYS=@/dev/zero", "VPC_KEYS"},
        {"VPC_SHOTS=" + (scratch / "no_such_folder").string(), "VPC_SHOTS"},
        {"VPC_SHOTS=" + (scratch / "a_file").string(), "VPC_SHOTS"},
        {"VPC_TRACE=" + (scratch / "no_such_folder" / "trace").string(), "VPC_TRACE"},
        {"VPC_TRACE=" + shots.string(), "VPC_TRACE"},
        {"VPC_CLOCK=1995-02-31T10:00:00", "VPC_CLOCK"},
        {"VPC_CLOCK=-001-01-01T10:00:00", "VPC_CLOCK"},
        {"VPC_XMS_TEST_CORRUPT=8,x", "VPC_XMS_TEST_CORRUPT"},
        {"VPC_DRIVE_K=" + (scratch / "no_such_drive").string(), "VPC_DRIVE_K"},
        {"XDG_CONFIG_HOME=" + (config / "bad").string(), "dalvent.conf:2: VPC_SPEED"},
    };
    const auto before = tree(scratch.path());
    for (const char* program : pc_programs)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + " with " + c.setting);
            // The trace goes last among the checks: when it is not the case,
            // no trace file may appear either.
            std::vector<std::string> env = {"VPC_DRIVE_K=" + k.string(), "VPC_SHOTS=" + shots.string(),
                                            "VPC_TRACE=" + (scratch / "trace").string(), "VPC_KEYS={esc}"};
            env.push_back(c.setting);
            std::vector<std::string> args;
            if (std::string(program) == "dalvent") args = {"where"};
            auto run = testsupport::run({.program = std::string(SUITE_BIN_DIR "/") + program,
                                         .args = args,
                                         .env = env,
                                         .dir = scratch.path()});
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(run.err.starts_with(std::string(program) + ": ")) << run.err;
            EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
            ASSERT_EQ(tree(scratch.path()), before) << "a file was touched";
        }
    // The native programs are no PCs: the PC's settings are none of theirs.
    auto greeting =
        testsupport::run({.program = SUITE_BIN_DIR "/zudaza", .env = {"VPC_CLOCK=1995-02-31T10:00:00"}});
    EXPECT_EQ(greeting.status, 0);
    EXPECT_EQ(greeting.out, "Hola Mundo");
}

// A trace that cannot be written ends the program at its first line, with a
// word; VPC_ names that are no setting are only warned about, once each, since
// the environment is shared with other programs.
TEST(SettingsAtStart, ATraceThatCannotBeWrittenAndUnknownNamesAreSaid) {
    testsupport::Scratch scratch{"settings_trace"};
    auto trace = testsupport::run({.program = SUITE_BIN_DIR "/VORLAX", .env = {"VPC_TRACE=/dev/full"}});
    EXPECT_EQ(trace.status, 2);
    EXPECT_TRUE(trace.err.ends_with("VORLAX: VPC_TRACE: /dev/full: the trace file cannot be written\n"))
        << trace.err;

    auto typo = testsupport::run(
        {.program = SUITE_BIN_DIR "/VORLAX", .env = {"VPC_SPEEDX=real", "VPC_XMS_KBB=64", "VPC_TRACE"}});
    EXPECT_EQ(typo.status, 0) << typo.err;
    EXPECT_EQ(typo.err, "VORLAX: the environment's VPC_SPEEDX is no setting; did you mean VPC_SPEED?\n"
                        "VORLAX: the environment's VPC_XMS_KBB is no setting; did you mean VPC_XMS_KB?\n");
}

// A program that speaks Spanish refuses its settings in Spanish, and says so
// when there is no display; one that speaks English, in English.
TEST(SettingsAtStart, ASpanishProgramRefusesInSpanish) {
    testsupport::Scratch scratch{"settings_spanish"};
    const std::string missing = (scratch / "no_such_drive").string();
    auto zunda = testsupport::run({.program = SUITE_BIN_DIR "/zunda", .env = {"VPC_DRIVE_K=" + missing}});
    EXPECT_EQ(zunda.status, 2);
    EXPECT_EQ(zunda.err, "zunda: VPC_DRIVE_K debe nombrar una carpeta que exista, no '" + missing + "'\n");
    auto no_display = testsupport::run({.program = SUITE_BIN_DIR "/lexaro",
                                        .env = {"VPC_DISPLAY=window", "DISPLAY", "WAYLAND_DISPLAY",
                                                "VPC_DRIVE_K=" + scratch.path().string()}});
    EXPECT_EQ(no_display.status, 1);
    EXPECT_EQ(no_display.err,
              "lexaro: no hay pantalla gráfica (con VPC_DISPLAY=headless funciona sin ella)\n");
    auto vorlax = testsupport::run({.program = SUITE_BIN_DIR "/VORLAX", .env = {"VPC_XMS_KB=x"}});
    EXPECT_EQ(vorlax.err, "VORLAX: VPC_XMS_KB must be a whole number from 0 to 65535, not 'x'\n");
    // A key script it cannot type, in each program's words.
    const auto keys = [&](const char* program, const std::string& script) {
        return testsupport::run({.program = SUITE_BIN_DIR + std::string("/") + program,
                                 .env = {"VPC_DISPLAY=headless", "VPC_KEYS=" + script,
                                         "VPC_DRIVE_K=" + scratch.path().string()}});
    };
    const auto unknown = keys("lexaro", "ab{nada}");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "lexaro: VPC_KEYS: el guion de teclas no conoce {nada}\n");
    EXPECT_EQ(keys("veltris", "{enter").err, "veltris: VPC_KEYS: una '{' sin cerrar en el guion de teclas\n");
    EXPECT_EQ(keys("veltris", "€").err,
              "veltris: VPC_KEYS: el carácter '€' del guion de teclas no está en la página de códigos 437\n");
    EXPECT_EQ(keys("kobran4", "ab{nada}").err, "kobran4: VPC_KEYS: unknown item {nada} in the key script\n");
}

// Settings::read in this process, with a settings file of the test's own.
class SettingsFile : public ::testing::Test {
protected:
    // The settings the cases set, gone before and after each, so that no case
    // sees another's and the process's other tests see none.
    static void forget_settings() {
        for (const char* name : {"VPC_KEYS", "VPC_MOUSE", "VPC_XMS_KB", "VPC_CLOCK", "VPC_DRIVE_J",
                                 "VPC_SHOTS", "VPC_TRACE", "VPC_XMS_TEST_CORRUPT", "VPC_SPEED"})
            ::unsetenv(name);
    }
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        forget_settings();
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        forget_settings();
    }

    void write_settings(std::string_view text) {
        write_file(scratch / "config" / "dalvent" / "dalvent.conf", text);
    }

    testsupport::Scratch scratch{"settings_file"};
};

TEST_F(SettingsFile, HoldsTheSettingsAndTheEnvironmentWins) {
    fs::create_directories(scratch / "j");
    write_settings("# the suite's settings\n"
                   "\n"
                   "VPC_MOUSE=0\n"
                   "; a comment too\n"
                   "  VPC_XMS_KB = 64\n" // an indented line is a setting of its own
                   "\t# and an indented comment a comment\n"
                   "VPC_CLOCK=2000-02-29T23:59:59\n"
                   "VPC_KEYS=ab c\n"
                   "VPC_XMS_TEST_CORRUPT=8,4003\n"
                   "VPC_DRIVE_J=" +
                   (scratch / "j").string() +
                   "\n"
                   "VPC_SPEED=real\n");
    ::setenv("VPC_SPEED", "instant", 1);
    std::string error;
    pc::Settings s = pc::Settings::read(error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(s.mouse);
    EXPECT_EQ(s.xms_kb, 64u);
    EXPECT_EQ(s.clock_start, std::time_t{951868799});
    EXPECT_EQ(s.keys, "ab c");
    EXPECT_EQ(s.xms_corrupt_offsets, (std::vector<uint32_t>{8, 4003}));
    EXPECT_EQ(s.drive_folder('j'), (scratch / "j").string());
    EXPECT_EQ(s.speed, pc::Speed::instant) << "the environment wins";

    ::setenv("VPC_MOUSE", "1", 1);
    ::setenv("VPC_DRIVE_J", scratch.path().c_str(), 1);
    s = pc::Settings::read(error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(s.mouse);
    EXPECT_EQ(s.drive_folder('J'), scratch.path().string());
    ::unsetenv("VPC_MOUSE");
    ::unsetenv("VPC_DRIVE_J");
}

TEST_F(SettingsFile, AWrongLineIsReportedWithItsFileAndLine) {
    const std::string file = (scratch / "config" / "dalvent" / "dalvent.conf").string();
    struct Case {
        std::string text;
        std::string error; // after "FILE:"
    } cases[] = {
        {"VPC_MOUSE=0\nVPC_MOUSE=yes\n", "2: VPC_MOUSE is set again"},
        {"VPC_MOUSE=2\n", "1: VPC_MOUSE must be 0 or 1, not '2'"},
        {"# fine\nVPC_SPED=real\n", "2: no setting is named VPC_SPED"},
        {"VPC_MOUSE=0\nmouse off\n", "2: not a NAME=VALUE line"},
        {std::string("VPC_MOUSE=0\nVPC_KEYS=a\0b\n", 25), "2: not a NAME=VALUE line"},
        {"[pc]\nVPC_MOUSE=0\n", "2: VPC_MOUSE stands under [pc]"},
        {"VPC_MOUSE=0\n[pc]\n", "2: a [section] line"},
        {"[pc]\n[dos]\nVPC_MOUSE=0\n", "1: a [section] line"},
        {"VPC_MOUSE=0\n  VPC_MOUSE=1\n", "2: VPC_MOUSE is set again (first on line 1)"},
        {"\nVPC_KEYS=" + std::string(300, 'a') + "\nVPC_MOUSE=2\n", "2: a line longer than"},
        {"VPC_CLOCK=2001-02-29T00:00:00\n", "1: VPC_CLOCK must be a date"},
        {"VPC_DRIVE_KK=/tmp\n", "1: VPC_DRIVE_KK names no drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_settings(c.text);
        std::string error;
        pc::Settings::read(error);
        EXPECT_TRUE(error.starts_with(file + ":" + c.error)) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    fs::remove(file);
    fs::create_directories(file);
    std::string error;
    pc::Settings::read(error);
    EXPECT_EQ(error, file + ": the settings file cannot be read");
}

// What is not a settings file of a sane size is refused at once: a FIFO no
// program writes to, an endless device, a file past 64 KiB. The same holds
// for a key script.
TEST_F(SettingsFile, OnlyARegularFileOfBoundedSizeIsRead) {
    const fs::path file = scratch / "config" / "dalvent" / "dalvent.conf";
    const fs::path fifo = scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(file.parent_path());
    const std::string comment = "# " + std::string(97, '-') + "\n"; // 100 bytes
    std::string bounded;
    while (bounded.size() + comment.size() <= 64 * 1024) bounded += comment;
    bounded += std::string(64 * 1024 - bounded.size() - 1, '#') + "\n";
    ASSERT_EQ(bounded.size(), 64u * 1024);
    bounded.resize(bounded.size() - 1); // a last line of '#'s, no line end, and then:

    struct Case {
        const char* what;
        std::function<void()> make;
        std::string error; // empty: read
    } cases[] = {
        {"a FIFO", [&] { fs::create_symlink(fifo, file); },
         file.string() + ": the settings file cannot be read"},
        {"/dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         file.string() + ": the settings file cannot be read"},
        {"64 KiB", [&] { write_file(file, bounded + "\n"); }, ""},
        {"a byte more", [&] { write_file(file, bounded + "#\n"); },
         file.string() + ": the settings file is longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        c.make();
        std::string error;
        pc::Settings::read(error);
        EXPECT_EQ(error, c.error);
    }
    fs::remove(file);
    ::setenv("VPC_KEYS", ("@" + fifo.string()).c_str(), 1);
    std::string error;
    pc::Settings::read(error);
    EXPECT_EQ(error, "VPC_KEYS: the key script " + fifo.string() + " cannot be read");
}

// The README's table of settings is the settings table, row by row.
TEST(SettingsTable, TheReadmeListsEveryRow) {
    std::ifstream readme(SUITE_SOURCE_DIR "/README.md");
    std::string line;
    while (std::getline(readme, line) && line != "## Settings") {
    }
    std::vector<std::string> listed;
    while (std::getline(readme, line) && !line.starts_with("| `")) {
    }
    for (; line.starts_with("| `"); std::getline(readme, line)) listed.push_back(line);
    std::vector<std::string> rows;
    for (const pc::SettingRow& row : pc::settings_table())
        rows.push_back(std::string("| `") + row.name + "` | " + row.meaning.english + " | " +
                       row.fallback.english + " |");
    EXPECT_EQ(listed, rows);
}

// Reading the settings makes no folder: the default drive K is made, with
// its files folder, when the machine first looks for it.
TEST_F(SettingsFile, TheDefaultDriveKIsMadeOnFirstUseOnly) {
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    ::unsetenv("VPC_DRIVE_K");
    std::string error;
    pc::Settings s = pc::Settings::read(error);
    ::unsetenv("XDG_DATA_HOME");
    const fs::path k = scratch / "data" / "dalvent" / "k";
    EXPECT_EQ(s.drive_folder('k'), k.string());
    EXPECT_EQ(s.drive_folder('J'), "");
    EXPECT_FALSE(fs::exists(scratch / "data"));
    s.headless = true;
    pc::Machine machine(std::move(s));
    EXPECT_EQ(machine.drive_folder('K'), k.string());
    EXPECT_TRUE(fs::is_directory(k / "files"));
}

// Numbers are taken up to their highest value and no further; a number far
// too long for any offset is refused like any other wrong value, not a crash.
TEST_F(SettingsFile, NumbersAreTakenUpToTheirHighestOnly) {
    struct Case {
        const char* line;
        bool taken;
    } cases[] = {
        {"VPC_WINDOW_SCALE=8", true},
        {"VPC_WINDOW_SCALE=1", true},
        {"VPC_WINDOW_SCALE=9", false},
        {"VPC_WINDOW_SCALE=0", false},
        {"VPC_VOLUME=100", true},
        {"VPC_VOLUME=0", true},
        {"VPC_VOLUME=101", false},
        {"VPC_XMS_KB=65535", true},
        {"VPC_XMS_KB=65536", false},
        {"VPC_XMS_TEST_CORRUPT=4294967295", true},
        {"VPC_XMS_TEST_CORRUPT=4294967296", false},
        {"VPC_XMS_TEST_CORRUPT=8,123456789012345678901234567890", false},
    };
    ::unsetenv("VPC_WINDOW_SCALE");
    ::unsetenv("VPC_VOLUME");
    ::unsetenv("VPC_XMS_KB");
    for (const auto& c : cases) {
        write_settings(std::string(c.line) + "\n");
        std::string error;
        pc::Settings::read(error);
        EXPECT_EQ(error.empty(), c.taken) << c.line << ": " << error;
    }
    write_settings("VPC_WINDOW_SCALE=8\nVPC_VOLUME=100\n");
    std::string error;
    pc::Settings s = pc::Settings::read(error);
    EXPECT_EQ(s.output.window_scale, 8);
    EXPECT_EQ(s.output.volume_percent, 100);
}

TEST_F(SettingsFile, ClockDatesOfTheCalendarOnly) {
    struct Case {
        const char* clock;
        bool taken;
    } cases[] = {
        {"1995-03-07T09:05:01", true},  {"2000-02-29T00:00:00", true},  {"1980-01-01T00:00:60", true},
        {"1900-02-29T00:00:00", false}, {"1995-04-31T00:00:00", false}, {"1995-13-01T00:00:00", false},
        {"0000-01-01T00:00:00", false}, {"+995-03-07T09:05:01", false}, {"1995-03-07 09:05:01", false},
        {"1995-03-07T24:00:00", false}, {"1995-3-7T9:5:1", false},
    };
    for (const auto& c : cases) {
        ::setenv("VPC_CLOCK", c.clock, 1);
        std::string error;
        pc::Settings s = pc::Settings::read(error);
        EXPECT_EQ(error.empty(), c.taken) << c.clock << ": " << error;
        EXPECT_EQ(s.clock_start.has_value(), c.taken) << c.clock;
    }
    ::unsetenv("VPC_CLOCK");
}

} // namespace
