// A child program of ours in the console box over a headless 640x480 picture:
// its text drawn in the box, its clear-screen honoured, the parent's key
// script handed to it key by key, then the end of its input, and the picture
// put back afterwards.
#include "pc/command.h"
#include "pc/fonts.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path scratch = testsupport::process_folder("dos_box");

// The machine reads its settings once, at its first use: every test runs in
// a process of its own (as ctest runs them) and sets its key script first.
const bool configured = [] {
    ::setenv("VPC_SHOTS", scratch.c_str(), 1);
    return true;
}();

constexpr uint8_t text_ink = 7, title_ink = 15, ground = 0;

// Whether `text` appears somewhere in the picture as 8x8 cells in ink on ground.
bool shows(const pc::Picture& picture, std::string_view text, uint8_t ink = text_ink) {
    // The box draws as a BIOS does in a 480-line mode: the 8x16 font.
    const uint8_t* font = pc::vga_font_8x16();
    const int width = static_cast<int>(text.size()) * 8;
    for (int y = 0; y + 16 <= picture.height(); ++y)
        for (int x = 0; x + width <= picture.width(); ++x) {
            bool all = true;
            for (int i = 0; all && i < width * 16; ++i) {
                int dx = i % width, dy = i / width;
                auto code = static_cast<uint8_t>(text[static_cast<size_t>(dx / 8)]);
                bool set = font[code * 16 + dy] & (0x80 >> (dx % 8));
                all = picture.at(x + dx, y + dy) == (set ? ink : ground);
            }
            if (all) return true;
        }
    return false;
}

// A graphics mode with a pattern that the box must leave as it was.
pc::Picture& graphics_mode() {
    pc::Machine& machine = pc::Machine::current();
    EXPECT_TRUE(machine.display().set_mode("640x480x16", 640, 480, 16));
    machine.set_has_screen();
    pc::Picture& picture = machine.display().picture();
    picture.palette() = pc::standard_16_colours();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) picture.set(x, y, static_cast<uint8_t>((x / 40 + y / 30) % 16));
    return picture;
}

TEST(ConsoleBox, RunsAChildOverThePictureWithScriptKeysThenEndOfInput) {
    ASSERT_TRUE(configured);
    ::setenv("VPC_KEYS", "{shot:hola}a{shot:limpio}ñ{up}", 1);
    pc::Picture& picture = graphics_mode();
    const pc::Picture before = picture;

    const fs::path keys = scratch / "keys.txt";
    std::string command = "dos_child box " + keys.string();
    EXPECT_EQ(pc::system(command.c_str()), 7);

    // ñ went as UTF-8 and came back as 164; Up as its escape sequence; the
    // wait after the script ran out met the end of input: Enter.
    EXPECT_EQ(testsupport::read_text(keys), "97 164 0 72 13 ");

    auto hola = pc::Picture::read_png((scratch / "hola.png").string());
    ASSERT_TRUE(hola);
    EXPECT_TRUE(shows(*hola, "Hola \xA4"
                             "and\xA3"));
    EXPECT_TRUE(shows(*hola, "dos_child", title_ink));
    auto limpio = pc::Picture::read_png((scratch / "limpio.png").string());
    ASSERT_TRUE(limpio);
    EXPECT_TRUE(shows(*limpio, "limpio"));
    EXPECT_FALSE(shows(*limpio, "Hola"));
    EXPECT_FALSE(shows(*limpio, "tecla"));

    EXPECT_EQ(picture.pixels(), before.pixels());
}

TEST(ConsoleBox, SaysWhenACommandIsNotFound) {
    ASSERT_TRUE(configured);
    ::setenv("VPC_KEYS", "{shot:hola}x", 1);
    pc::Picture& picture = graphics_mode();
    const pc::Picture before = picture;
    EXPECT_EQ(pc::system("no_such_program"), 127);
    // The message stays up while the script's first snapshot is taken.
    auto shot = pc::Picture::read_png((scratch / "hola.png").string());
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shows(*shot, "Bad command or file name"));
    EXPECT_EQ(picture.pixels(), before.pixels());
}

TEST(ConsoleBox, AClosingMessageStaysToBeReadAtRealSpeed) {
    ASSERT_TRUE(configured);
    ::setenv("VPC_SPEED", "real", 1);
    pc::Picture& picture = graphics_mode();
    const pc::Picture before = picture;
    pc::Clock& clock = pc::Machine::current().clock();
    // A program that ends on a message keeps the box up a moment...
    uint64_t start = clock.now_us();
    EXPECT_EQ(pc::system("dos_child say Hecho."), 0);
    EXPECT_GE(clock.now_us() - start, 1'500'000u);
    // ...one that says nothing does not.
    start = clock.now_us();
    EXPECT_EQ(pc::system("dos_child exit 0"), 0);
    EXPECT_LT(clock.now_us() - start, 1'500'000u);
    EXPECT_EQ(picture.pixels(), before.pixels());
}

TEST(ConsoleBox, AParentEndingMidwayLetsItsChildFinish) {
    ASSERT_TRUE(configured);
    // The script runs out while the child waits for its second key: the
    // parent ends (status 3), but only after its child has met the end of
    // its input and run to its own end.
    const fs::path keys = scratch / "keys.txt";
    EXPECT_EXIT(
        {
            ::setenv("VPC_KEYS", "a{shot:midway}", 1);
            graphics_mode();
            pc::system(("dos_child box " + keys.string()).c_str());
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(testsupport::read_text(keys), "97 13 ");
}

} // namespace
