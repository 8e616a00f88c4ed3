// Runs the qorlink program in a fresh folder with stand-ins for gcc, strip,
// coff2exe and rm on PATH, and checks what it printed, how it ended, which
// programs it ran, the bytes gcc found in the response file and the files left.
//
// One table row per behaviour; the last test links a real object with the
// system's gcc to show the response file's quoting reaches gcc intact.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

struct Case {
    std::string name{};
    std::vector<std::string> args{};
    Files files{};                                     // made in the working folder first
    Files links{};                                     // symbolic links: path, target
    std::vector<std::string> fifos{};                  // FIFOs made in the working folder
    std::optional<std::string> library_path{};         // LIBRARY_PATH, unset when absent
    std::vector<std::string> missing{};                // stand-ins left off PATH
    // Program name and exit status; programs not listed are expected to answer 0.
    std::vector<std::pair<std::string, int>> status{}; // stand-ins that fail
    std::vector<std::pair<std::string, int>> signal{}; // stand-ins ended by a signal
    // The status of qorlink itself, not of a program it ran: 255 for argument errors and for a
    // program that could not be started, otherwise the failing program's own.
    int exit = 0;
    std::string out{};
    std::string err{};
    std::string ran{};                                                       // the stand-ins' log
    // Absent is a check too: gcc must then not have recorded any response file.
    std::optional<std::string> rsp{};                                        // what gcc read, if it ran
    // Paths in the working folder. A string is the exact content wanted; std::nullopt means that
    // nothing, not even a dangling link, may be left under that name.
    std::vector<std::pair<std::string, std::optional<std::string>>> after{}; // content or gone
};

using testsupport::write_file;

// A file that cannot be read counts as empty. A row with no .ran therefore passes whether the log
// is empty or was never made, but an expected content of "" in .after would not prove that the
// file exists.
std::string read_file(const fs::path& path) { return testsupport::read_text(path).value_or(""); }

// A scratch folder holding bin/ (the PATH) and work/ (the current folder),
// and the streams of the last run.
class Sandbox {
public:
    Sandbox() {
        fs::create_directories(bin());
        fs::create_directories(work());
    }

    fs::path bin() const { return root_ / "bin"; }
    fs::path work() const { return root_ / "work"; }
    fs::path root() const { return root_.path(); }

    // Links the same binary under each program name. A name in `missing` gets no link, so a PATH
    // of bin() alone has no such program and qorlink's posix_spawnp fails, while a longer PATH
    // falls through to its next folder.
    void place_standins(const std::vector<std::string>& missing) {
        for (const char* program : {"gcc", "strip", "coff2exe", "rm"}) {
            if (std::find(missing.begin(), missing.end(), program) == missing.end())
                fs::create_symlink(STANDIN_PATH, bin() / program);
        }
    }

    // Runs `program args...` in work/ with the given environment on top of
    // this process's (minus PATH and LIBRARY_PATH); answers the exit status.
    int run(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env_extra) {
        // A bare name with no "=" stands for a variable to take out of the environment. Otherwise
        // a LIBRARY_PATH set in the developer's shell would reach qorlink and could change rows
        // such as LibraryPathUnset.
        std::vector<std::string> env{"PATH", "LIBRARY_PATH"};
        env.insert(env.end(), env_extra.begin(), env_extra.end());
        // Replaces the result of the run before, so out() and err() must be read before the next
        // call.
        last_ = testsupport::run({.program = program, .args = args, .env = env, .dir = work()});
        return last_.status;
    }

    std::string out() const { return last_.out; }
    std::string err() const { return last_.err; }

private:
    testsupport::Scratch root_{"qorlink"};
    testsupport::Result last_;
};

// The parentheses choose the constructor taking a count and a character; braces would be read as a
// list of characters.
std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// LIBRARY_PATH with 30 long directory names (over 700 characters), the
// library only in the last one.
Case long_library_path() {
    Case c{.name = "LibraryPathLongerThanOldLimits", .args = {"prog.exe", "libm.a"}};
    std::string value;
    // The fixed part of a name is 27 characters, so ten names take 29 with their ";" and twenty
    // take 30: 890 characters in all.
    for (int i = 0; i < 30; ++i) {
        std::string dir = "directory_with_a_long_name_" + std::to_string(i);
        value += dir + ";";
        // Only the last folder is ever created. The lookup has to fail 29 times and still go on,
        // and a value cut short anywhere would lose the library and leave plain "libm.a" in the
        // response file.
        if (i == 29) c.files.emplace_back(dir + "/libm.a", "");
    }
    // The value ends in ";", so its last piece is empty and read_library_path drops it.
    c.library_path = value;
    c.out = "gcc @TAA.AAA\nstrip prog\ncoff2exe prog\nrm prog\n";
    c.ran = "gcc [@TAA.AAA]\nstrip [prog]\ncoff2exe [prog]\nrm [prog]\n";
    c.rsp = "directory_with_a_long_name_29/libm.a -o prog\r\n";
    return c;
}

// Every name from TAA.AAA to TAA.AAZ taken: the count carries into the
// second-last letter.
Case temp_names_carry() {
    Case c{.name = "TempNameCarriesToNextLetter", .args = {"prog.exe", "a.o"}};
    // Takes candidates 0 to 25. Number 26 is the first free one: 26 % 26 = 0 gives 'A' in the last
    // place, and the remaining 1 gives 'B' before it, hence TAA.ABA. The std::string is needed
    // because adding a char to a literal would move a pointer instead of appending.
    for (char l = 'A'; l <= 'Z'; ++l) c.files.emplace_back(std::string("TAA.AA") + l, "taken");
    c.out = "gcc @TAA.ABA\nstrip prog\ncoff2exe prog\nrm prog\n";
    c.ran = "gcc [@TAA.ABA]\nstrip [prog]\ncoff2exe [prog]\nrm [prog]\n";
    c.rsp = "a.o -o prog\r\n";
    // The first and last taken files must keep their bytes, which shows that the exclusive open
    // neither truncated nor removed them; qorlink's own file must be gone.
    c.after = {{"TAA.AAA", "taken"}, {"TAA.AAZ", "taken"}, {"TAA.ABA", std::nullopt}};
    return c;
}

// What qorlink prints before each program it starts. It is printed even when the start fails, so
// this text and the log below can differ, as in Coff2exeMissingImageKept.
const std::string full_run_out = "gcc @TAA.AAA\nstrip prog\ncoff2exe prog\nrm prog\n";
const std::string full_run = "gcc [@TAA.AAA]\nstrip [prog]\ncoff2exe [prog]\nrm [prog]\n";
// With -g neither strip nor rm runs, so the linked image stays beside the DOS executable.
const std::string debug_run_out = "gcc @TAA.AAA\ncoff2exe prog\n";
const std::string debug_run = "gcc [@TAA.AAA]\ncoff2exe [prog]\n";
// A copy of usage_text, which is local to qorlink.cpp; the two must be changed together.
const std::string usage = "Usage: qorlink [options] <mainfile>.exe [objects/libs | @<rspfile>]\n";

std::vector<Case> cases() {
    return {
        {.name = "BasicRun",
         .args = {"prog.exe", "a.o", "b.o"},
         .files = {{"prog", "image"}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = "a.o b.o -o prog\r\n",
         .after = {{"TAA.AAA", std::nullopt}, {"prog", std::nullopt}}},
        {.name = "NoArguments", .args = {}, .exit = 255, .err = usage, .after = {{"TAA.AAA", std::nullopt}}},
        {.name = "DebugBeforeName",
         .args = {"-g", "prog.exe", "a.o"},
         .files = {{"prog", "image"}},
         .out = debug_run_out,
         .ran = debug_run,
         .rsp = "-g a.o -o prog\r\n",
         .after = {{"prog", "image"}}},
        {.name = "DebugAfterName",
         .args = {"prog.exe", "a.o", "-ggdb"},
         .out = debug_run_out,
         .ran = debug_run,
         .rsp = "a.o -ggdb -o prog\r\n"},
        {.name = "OptionsBeforeName",
         .args = {"-O2", "-Wl,x.a", "prog.exe", "a.o"},
         .files = {{"lib/-Wl,x.a", ""}},
         .library_path = "lib",
         .out = full_run_out,
         .ran = full_run,
         .rsp = "-O2 -Wl,x.a a.o -o prog\r\n"},
        {.name = "LibraryFoundInPathOrder",
         .args = {"prog.exe", "libm.a", "libq.a", "-lm", "x.A"},
         .files = {{"lib2/libm.a", ""}, {"lib3/libm.a", ""}, {"libm.a", ""}, {"lib1/libq.a/x", ""}},
         .library_path = "lib1;lib2;lib3",
         .out = full_run_out,
         .ran = full_run,
         .rsp = "lib2/libm.a libq.a -lm x.A -o prog\r\n"},
        {.name = "LibraryPathEmptyPieces",
         .args = {"prog.exe", "libm.a"},
         .files = {{"lib1/libm.a", ""}},
         .library_path = ";;lib1;",
         .out = full_run_out,
         .ran = full_run,
         .rsp = "lib1/libm.a -o prog\r\n"},
        // Only a name ending in ".a" is a library: "data" stays as it is,
        // though LIBRARY_PATH holds a file of that name.
        {.name = "OnlyDotANamesAreLookedUp",
         .args = {"prog.exe", "data", "x.a"},
         .files = {{"lib/data", ""}, {"lib/x.a", ""}},
         .library_path = "lib",
         .out = full_run_out,
         .ran = full_run,
         .rsp = "data lib/x.a -o prog\r\n"},
        {.name = "LibraryPathUnset",
         .args = {"prog.exe", "libm.a"},
         .files = {{"libm.a", ""}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = "libm.a -o prog\r\n"},
        long_library_path(),
        {.name = "NameTooShort",
         .args = {"-O2", "ab", "x.o"},
         .exit = 255,
         .err = "Expecting name of .exe file!\n",
         .after = {{"TAA.AAA", "-O2 "}}},
        {.name = "NameOfThreeCharacters",
         .args = {"abc", "x.o"},
         .out = "gcc @TAA.AAA\nstrip abc\ncoff2exe abc\nrm abc\n",
         .ran = "gcc [@TAA.AAA]\nstrip [abc]\ncoff2exe [abc]\nrm [abc]\n",
         .rsp = "x.o -o abc\r\n"},
        {.name = "NameLosesThreeLetterExtension",
         .args = {"a.out", "x.o"},
         .out = "gcc @TAA.AAA\nstrip a\ncoff2exe a\nrm a\n",
         .ran = "gcc [@TAA.AAA]\nstrip [a]\ncoff2exe [a]\nrm [a]\n",
         .rsp = "x.o -o a\r\n"},
        {.name = "NameKeepsTwoLetterExtension",
         .args = {"prog.ex", "x.o"},
         .out = "gcc @TAA.AAA\nstrip prog.ex\ncoff2exe prog.ex\nrm prog.ex\n",
         .ran = "gcc [@TAA.AAA]\nstrip [prog.ex]\ncoff2exe [prog.ex]\nrm [prog.ex]\n",
         .rsp = "x.o -o prog.ex\r\n"},
        {.name = "AtListAsName",
         .args = {"@list", "a.o"},
         .files = {{"list", "z.o\n"}},
         .out = "gcc @TAA.AAA\nstrip @list\ncoff2exe @list\nrm @list\n",
         .ran = "gcc [@TAA.AAA]\nstrip [@list]\ncoff2exe [@list]\nrm [@list]\n",
         .rsp = "a.o -o @list\r\n"},
        {.name = "ResponseFileTwoLinesWithLibrary",
         .args = {"prog.exe", "@list", "z.o"},
         .files = {{"list", "a.o b.o\r\nlibc.a\r\n"}, {"lib1/libc.a", ""}},
         .library_path = "lib1",
         .out = full_run_out,
         .ran = full_run,
         .rsp = "a.o b.o lib1/libc.a z.o -o prog\r\n"},
        {.name = "ResponseFileWordsAtSpacesOnly",
         .args = {"prog.exe", "@list"},
         .files = {{"list", "  a.o\tb.o  @inner -g\n\nlast.o"}, {"inner", "never.o"}},
         .out = debug_run_out,
         .ran = debug_run,
         .rsp = "\"a.o\tb.o\" @inner -g last.o -o prog\r\n"},
        {.name = "ResponseFileLongLinesInPieces",
         .args = {"prog.exe", "@list"},
         .files = {{"list", repeat('x', 4094) + "ab cd\n" + repeat('y', 4094) + "\r\nz.o\r\n"}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = repeat('x', 4094) + "a b cd " + repeat('y', 4094) + " z.o -o prog\r\n"},
        // A last line ending in a CR alone, as an editor of DOS files may
        // leave it: the CR is a line end, not part of the last word.
        {.name = "ResponseFileLastLineEndsInCR",
         .args = {"prog.exe", "@list"},
         .files = {{"list", "a.o\r\nb.o c.o\r"}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = "a.o b.o c.o -o prog\r\n"},
        {.name = "ResponseFileMissing",
         .args = {"prog.exe", "a.o", "@missing"},
         .exit = 255,
         .out = "Unable to open response file @missing!\n",
         .after = {{"TAA.AAA", "a.o "}}},
        // A device (an endless one here), a FIFO with no writer, a file over
        // 16 MiB or one holding a NUL (which would end a line's words there)
        // is refused like one that cannot be read.
        {.name = "ResponseFileIsFifo",
         .args = {"prog.exe", "a.o", "@list"},
         .fifos = {"list"},
         .exit = 255,
         .out = "Unable to open response file @list!\n",
         .after = {{"TAA.AAA", "a.o "}}},
        {.name = "ResponseFileHoldsNul",
         .args = {"prog.exe", "@list"},
         .files = {{"list", std::string("a.o\0b.o c.o\n", 12)}},
         .exit = 255,
         .out = "Unable to open response file @list!\n"},
        {.name = "ResponseFileEndless",
         .args = {"prog.exe", "a.o", "@/dev/zero"},
         .exit = 255,
         .out = "Unable to open response file @/dev/zero!\n",
         .after = {{"TAA.AAA", "a.o "}}},
        {.name = "ResponseFileOver16MiB",
         .args = {"prog.exe", "a.o", "@big"},
         .files = {{"big", repeat('x', 4094) + "\n" + repeat('b', (std::size_t{16} << 20) - 4094)}},
         .exit = 255,
         .out = "Unable to open response file @big!\n"},
        // Exactly 16 MiB is still taken whole.
        {.name = "ResponseFileOfExactly16MiB",
         .args = {"prog.exe", "@big"},
         .files = {{"big", "a.o" + repeat(' ', (std::size_t{16} << 20) - 3)}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = "a.o -o prog\r\n"},
        {.name = "ResponseFileIsFolder",
         .args = {"prog.exe", "@dir"},
         .files = {{"dir/x", ""}},
         .exit = 255,
         .out = "Unable to open response file @dir!\n"},
        {.name = "OptionsOnly",
         .args = {"-O2"},
         .out = "gcc @TAA.AAA\nstrip \ncoff2exe \nrm \n",
         .ran = "gcc [@TAA.AAA]\nstrip []\ncoff2exe []\nrm []\n",
         .rsp = "-O2 -o \r\n"},
        {.name = "GccFails",
         .args = {"prog.exe", "a.o"},
         .status = {{"gcc", 1}},
         .exit = 1,
         .out = "gcc @TAA.AAA\n",
         .ran = "gcc [@TAA.AAA]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"TAA.AAA", std::nullopt}}},
        // gcc ended by a signal (killed, out of memory): no image was linked,
        // so nothing else runs, and the status says which signal.
        {.name = "GccKilledBySignal",
         .args = {"prog.exe", "a.o"},
         .files = {{"prog", "old image"}},
         .signal = {{"gcc", 15}},
         .exit = 128 + 15,
         .out = "gcc @TAA.AAA\n",
         .ran = "gcc [@TAA.AAA]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"TAA.AAA", std::nullopt}, {"prog", "old image"}}},
        {.name = "GccMissing",
         .args = {"prog.exe", "a.o"},
         .missing = {"gcc"},
         .exit = 255,
         .out = "gcc @TAA.AAA\n",
         .after = {{"TAA.AAA", std::nullopt}}},
        {.name = "GccInCurrentFolderOnly",
         .args = {"prog.exe", "a.o"},
         .links = {{"gcc", STANDIN_PATH}},
         .missing = {"gcc"},
         .exit = 255,
         .out = "gcc @TAA.AAA\n"},
        {.name = "TempNameTaken",
         .args = {"prog.exe", "a.o"},
         .files = {{"TAA.AAA", "mine"}},
         .out = "gcc @TAA.AAB\nstrip prog\ncoff2exe prog\nrm prog\n",
         .ran = "gcc [@TAA.AAB]\nstrip [prog]\ncoff2exe [prog]\nrm [prog]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"TAA.AAA", "mine"}, {"TAA.AAB", std::nullopt}}},
        temp_names_carry(),
        {.name = "TempNameDanglingLinkPassedOver",
         .args = {"prog.exe", "a.o"},
         .links = {{"TAA.AAA", "victim"}},
         .out = "gcc @TAA.AAB\nstrip prog\ncoff2exe prog\nrm prog\n",
         .ran = "gcc [@TAA.AAB]\nstrip [prog]\ncoff2exe [prog]\nrm [prog]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"victim", std::nullopt}}},
        {.name = "ArgumentsNeedingQuotes",
         .args = {"my prog.exe", "my file.o", "q\"uote.o", "back\\slash.o", "it's.o", "libm.a"},
         .files = {{"my libs/libm.a", ""}},
         .library_path = "my libs",
         .out = "gcc @TAA.AAA\nstrip my prog\ncoff2exe my prog\nrm my prog\n",
         .ran = "gcc [@TAA.AAA]\nstrip [my prog]\ncoff2exe [my prog]\nrm [my prog]\n",
         .rsp = "\"my file.o\" \"q\\\"uote.o\" \"back\\\\slash.o\" \"it's.o\" \"my libs/libm.a\" "
                "-o \"my prog\"\r\n"},
        {.name = "Coff2exeFailsImageKept",
         .args = {"prog.exe", "a.o"},
         .files = {{"prog", "image"}},
         .status = {{"coff2exe", 3}},
         .exit = 3,
         .out = "gcc @TAA.AAA\nstrip prog\ncoff2exe prog\n",
         .err = "coff2exe failed!\n",
         .ran = "gcc [@TAA.AAA]\nstrip [prog]\ncoff2exe [prog]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"prog", "image"}}},
        {.name = "Coff2exeMissingImageKept",
         .args = {"prog.exe", "a.o"},
         .files = {{"prog", "image"}},
         .missing = {"coff2exe"},
         .exit = 255,
         .out = "gcc @TAA.AAA\nstrip prog\ncoff2exe prog\n",
         .err = "coff2exe failed!\n",
         .ran = "gcc [@TAA.AAA]\nstrip [prog]\n",
         .rsp = "a.o -o prog\r\n",
         .after = {{"prog", "image"}}},
        {.name = "StripAndRmFailuresIgnored",
         .args = {"prog.exe", "a.o"},
         .status = {{"strip", 1}, {"rm", 2}},
         .out = full_run_out,
         .ran = full_run,
         .rsp = "a.o -o prog\r\n"},
    };
}

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Carries only the row; the Sandbox is local to the test body, so each row starts in fresh folders
// and its first temporary name is TAA.AAA again.
class QorlinkRun : public testing::TestWithParam<Case> {};

TEST_P(QorlinkRun, PrintsRunsAndLeaves) {
    const Case& c = GetParam();
    Sandbox box;
    box.place_standins(c.missing);
    for (const auto& [path, bytes] : c.files) write_file(box.work() / path, bytes);
    for (const auto& [path, target] : c.links) fs::create_symlink(target, box.work() / path);
    for (const auto& path : c.fifos) ASSERT_EQ(::mkfifo((box.work() / path).c_str(), 0600), 0) << path;

    std::vector<std::string> env{"PATH=" + box.bin().string(), "STANDIN_LOG=" + (box.root() / "log").string(),
                                 "STANDIN_RSP=" + (box.root() / "rsp").string()};
    if (c.library_path) env.push_back("LIBRARY_PATH=" + *c.library_path);
    for (const auto& [program, status] : c.status)
        env.push_back("STANDIN_STATUS_" + program + "=" + std::to_string(status));
    for (const auto& [program, number] : c.signal)
        env.push_back("STANDIN_SIGNAL_" + program + "=" + std::to_string(number));

    EXPECT_EQ(box.run(QORLINK_PATH, c.args, env), c.exit);
    EXPECT_EQ(box.out(), c.out);
    EXPECT_EQ(box.err(), c.err);
    EXPECT_EQ(read_file(box.root() / "log"), c.ran);
    if (c.rsp)
        EXPECT_EQ(read_file(box.root() / "rsp"), *c.rsp);
    else
        EXPECT_FALSE(fs::exists(box.root() / "rsp"));
    for (const auto& [path, content] : c.after) {
        fs::path file = box.work() / path;
        if (content)
            EXPECT_EQ(read_file(file), *content) << path;
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << path << " should be gone";
    }
}

// Names each test after its row instead of its index, so adding a row in the middle does not
// rename the later ones.
INSTANTIATE_TEST_SUITE_P(Table, QorlinkRun, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

// With the system's gcc the quoted response file links an object whose name
// holds a space into an image whose name holds one too.
TEST(QorlinkWithRealGcc, LinksNamesWithSpaces) {
    // Only these folders are tried, in this order, and the first gcc that may be executed is used
    // for both compiling and linking.
    const char* system_dirs[] = {"/usr/local/bin", "/usr/bin", "/bin"};
    std::string gcc_dir;
    for (const char* dir : system_dirs) {
        if (::access((std::string(dir) + "/gcc").c_str(), X_OK) == 0) {
            gcc_dir = dir;
            break;
        }
    }
    // GTEST_SKIP returns from the test, so nothing below runs with an empty gcc_dir.
    if (gcc_dir.empty()) GTEST_SKIP() << "no gcc installed";

    Sandbox box;
    // The list names what to leave out, not what to place. Without a gcc in bin(), the search
    // along PATH goes on to gcc_dir.
    box.place_standins({"gcc"});
    write_file(box.work() / "my hello.c",
               "#include <stdio.h>\nint main(void) { puts(\"hello\"); return 0; }\n");
    // The stand-ins come first, so only gcc and its own tools are real.
    std::vector<std::string> env{"PATH=" + box.bin().string() + ":" + gcc_dir,
                                 "STANDIN_LOG=" + (box.root() / "log").string()};
    // Compiles directly, by full path and without qorlink. The arguments are passed as a list, so
    // the spaces need no quoting here; ASSERT stops the test because there is nothing to link
    // without the object.
    ASSERT_EQ(box.run(gcc_dir + "/gcc", {"-c", "my hello.c", "-o", "my hello.o"}, env), 0) << box.err();

    ASSERT_EQ(box.run(QORLINK_PATH, {"-g", "my prog.exe", "my hello.o"}, env), 0) << box.err();
    // An exact match, so it also requires that the real gcc wrote nothing to standard output.
    EXPECT_EQ(box.out(), "gcc @TAA.AAA\ncoff2exe my prog\n");
    EXPECT_EQ(read_file(box.root() / "log"), "coff2exe [my prog]\n");

    // Starting the image proves more than gcc's status does: the name after -o was read back as
    // one word, and the object with the space in its name was really linked in.
    ASSERT_EQ(box.run((box.work() / "my prog").string(), {}, env), 0);
    // This is the output of the image, the third run of this Sandbox; puts added the line end.
    EXPECT_EQ(box.out(), "hello\n");
}

} // namespace
