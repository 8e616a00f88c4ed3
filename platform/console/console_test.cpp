// The console of a program without a screen, run as a real process on a pipe
// and on a pseudo-terminal; and the console over a graphics picture.
#include "pc/conio.h"
#include "pc/fonts.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The probe with `input` on a pipe as its standard input.
Outcome run_on_pipe(const std::string& keys, const std::string& input) {
    testsupport::Result run = testsupport::run({.program = CONSOLE_PROBE, .args = {keys}, .input = input});
    return {run.status, run.out};
}

// The probe on a pseudo-terminal, typing `input` once it runs.
Outcome run_on_terminal(const std::string& keys, const std::string& input) {
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::unsetenv("VPC_CONSOLE_BOX");
        ::execl(CONSOLE_PROBE, CONSOLE_PROBE, keys.c_str(), nullptr);
        _exit(127);
    }
    Outcome run;
    // Type only once the probe has put its terminal in raw mode (after its
    // first output: the clear-screen sequence), so that no byte is cooked.
    while (run.out.find("\x1b[H") == std::string::npos) {
        char buffer[256];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        run.out.append(buffer, static_cast<size_t>(n));
    }
    for (int tries = 0; tries < 200; ++tries) {
        termios t;
        if (::tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON)) break;
        ::usleep(10000);
    }
    EXPECT_EQ(::write(master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
    ::close(master);
    run.status = wait_for(pid);
    return run;
}

TEST(ConsoleOnPipe, ShowsUtf8ReadsOneByteAKeyAndEnterAtEndOfInput) {
    // a, b, ñ in UTF-8, a line end (Enter), a raw code page 437 byte, then
    // end of input: every further wait answers Enter. No clear-screen bytes.
    Outcome run = run_on_pipe("7", "ab\xC3\xB1\n\xA4");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Año ñandú\n97 98 164 13 164 13 13 \n");
}

TEST(ConsoleOnTerminal, DecodesKeySequencesAndClearsTheScreen) {
    struct {
        std::string typed;
        std::string codes;
    } cases[] = {
        {"\x1b[A\x1b[B\x1b[D\x1b[C", "0 72 0 80 0 75 0 77 "},
        {"\x1bOP\x1b[21~\x1b[1;3P\x1b[21;3~", "0 59 0 68 0 104 0 113 "},
        {"\xC3\xB1\xC3\xA1\xC3\x81\r\x7f", "164 160 65 13 8 "}, // ñ á Á Enter Backspace
        {"\x1b[99~x\x1bx", "120 27 120 "},                      // unknown sequence dropped; Alt+x
    };
    for (const auto& c : cases) {
        int keys = 0;
        for (char ch : c.codes) keys += ch == ' ';
        Outcome run = run_on_terminal(std::to_string(keys), c.typed);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("Año ñandú"), std::string::npos);
        EXPECT_NE(run.out.find("\x1b[2J\x1b[H"), std::string::npos);
        EXPECT_NE(run.out.find(c.codes), std::string::npos) << run.out;
    }
}

// Whether cell (column, row) of the picture holds `code` as a BIOS draws it.
bool cell_holds(const pc::Picture& picture, int column, int row, uint8_t code) {
    const uint8_t* glyph = pc::bitmap_font_8x8() + code * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (picture.at(column * 8 + x, row * 8 + y) != ((glyph[y] & (0x80 >> x)) ? 15 : 0)) return false;
    return true;
}

TEST(ConsoleOnPicture, DrawsTextInCellsWithLineEndsAndScrolling) {
    ::setenv("VPC_KEYS", "q", 1); // read before the machine's first use
    pc::Machine& machine = pc::Machine::current();
    ASSERT_TRUE(machine.display().set_mode("640x480x16", 640, 480, 16));
    machine.set_has_screen();
    pc::Picture& picture = machine.display().picture();
    std::fill(picture.pixels().begin(), picture.pixels().end(), 3);

    pc::printf("ab\ncd");
    EXPECT_TRUE(cell_holds(picture, 0, 0, 'a'));
    EXPECT_TRUE(cell_holds(picture, 1, 0, 'b'));
    EXPECT_TRUE(cell_holds(picture, 0, 1, 'c'));
    EXPECT_TRUE(cell_holds(picture, 1, 1, 'd'));
    EXPECT_EQ(picture.at(16, 8), 3); // nothing beyond the text

    EXPECT_EQ(pc::getche(), 'q'); // from the key script, and not echoed
    EXPECT_EQ(picture.at(16, 8), 3);

    // A line end on the last of the 60 rows scrolls the picture up a row.
    pc::gotoxy(1, 60);
    pc::printf("x\n");
    EXPECT_TRUE(cell_holds(picture, 0, 0, 'c'));
    EXPECT_TRUE(cell_holds(picture, 0, 58, 'x'));
    for (int x = 0; x < 640; ++x) EXPECT_EQ(picture.at(x, 479), 0) << x;

    pc::clrscr();
    EXPECT_TRUE(
        std::all_of(picture.pixels().begin(), picture.pixels().end(), [](uint8_t p) { return p == 0; }));
}

// On the picture a cursor position past the last column or row (or before
// the first) stands at that edge: text goes to the edge cell, never off the
// picture.
TEST(ConsoleOnPicture, CursorPastTheEdgesStandsAtThem) {
    pc::Machine& machine = pc::Machine::current();
    ASSERT_TRUE(machine.display().set_mode("640x480x16", 640, 480, 16));
    machine.set_has_screen();
    pc::Picture& picture = machine.display().picture();
    const int cases[][4] = {{200, 5, 79, 4}, {81, 1, 79, 0}, {0, 3, 0, 2}, {-5, 61, 0, 59}, {80, 59, 79, 58}};
    for (const auto& [column, row, cell_column, cell_row] : cases) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        pc::clrscr();
        pc::gotoxy(column, row);
        pc::printf("%s", "z");
        EXPECT_TRUE(cell_holds(picture, cell_column, cell_row, 'z'));
    }
}

} // namespace
