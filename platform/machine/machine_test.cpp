// The machine's own services: key scripts, the clock and its events, the
// keyboard fed by a script, code page 437 text.
#include "pc/cp437.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using Kind = ScriptItem::Kind;

std::vector<ScriptItem> parse_ok(std::string_view text) {
    std::string error;
    auto items = parse_key_script(text, error);
    EXPECT_TRUE(items) << error;
    return items ? *items : std::vector<ScriptItem>{};
}

// A machine's settings for a test: no window, program time only.
Settings headless() {
    Settings s;
    s.headless = true;
    s.speed = Speed::instant;
    return s;
}

std::vector<uint8_t> key_bytes(const std::vector<ScriptItem>& items) {
    std::vector<uint8_t> bytes;
    for (const auto& i : items) {
        EXPECT_EQ(i.kind, Kind::key);
        bytes.insert(bytes.end(), i.bytes.begin(), i.bytes.end());
    }
    return bytes;
}

TEST(KeyScript, KeysAsTheKeyboardBufferGivesThem) {
    struct Case {
        const char* script;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"ab", {'a', 'b'}},
        {"ñá", {164, 160}},
        {"{enter}{esc}{bs}{tab}", {13, 27, 8, 9}},
        {"{up}{down}{left}{right}", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"{f1}{f10}{alt-f1}{alt-f10}", {0, 59, 0, 68, 0, 104, 0, 113}},
        {"{0x00}{0xff}{{", {0, 255, '{'}},
        {"a\r\nb\n", {'a', 'b'}},
    };
    for (const auto& c : cases) EXPECT_EQ(key_bytes(parse_ok(c.script)), c.bytes) << c.script;
}

TEST(KeyScript, Actions) {
    auto items = parse_ok("{wait:250}{shot:menu}{mouse:12,34}");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, Kind::wait);
    EXPECT_EQ(items[0].wait_ms, 250);
    EXPECT_EQ(items[1].kind, Kind::shot);
    EXPECT_EQ(items[1].name, "menu");
    EXPECT_EQ(items[2].kind, Kind::mouse);
    EXPECT_EQ(items[2].x, 12);
    EXPECT_EQ(items[2].y, 34);
}

TEST(KeyScript, RefusesWhatItCannotType) {
    // "{0x414}" would type 0x41 and drop a digit; a negative wait, or a shot
    // named "." or "..", cannot be honoured; a NUL typed would end a text.
    for (std::string_view bad :
         {"{nope}", "{f11}", "{wait:x}", "{shot:../x}", "{mouse:1}", "{0xZZ}", "{0x-1}", "{0x+f}", "abc{",
          "€", "{0x1}", "{0x414}", "{wait:-5}", "{shot:..}", "{shot:.}", "{shot:}"}) {
        std::string error;
        EXPECT_FALSE(parse_key_script(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    EXPECT_FALSE(parse_key_script(std::string_view("a\0b", 3), error));
    EXPECT_FALSE(error.empty());
}

TEST(Cp437, LiteralsAndConversions) {
    EXPECT_STREQ("Añadir ¿Sí?"_cp, "A\xA4"
                                   "adir \xA8S\xA1?");
    EXPECT_EQ(cp437_to_utf8("\xA4\xA5\x81"), "ñÑü");
    bool lossless = true;
    EXPECT_EQ(utf8_to_cp437("¡Olé!", &lossless), "\xADOl\x82!");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(utf8_to_cp437("€", &lossless), "?");
    EXPECT_FALSE(lossless);
    // Typed letters that code page 437 lacks arrive as their plain letter.
    EXPECT_EQ(typed_cp437(U'ñ'), 164);
    EXPECT_EQ(typed_cp437(U'É'), 144);
    EXPECT_EQ(typed_cp437(U'Á'), 'A');
    EXPECT_EQ(typed_cp437(U'Ú'), 'U');
    EXPECT_EQ(typed_cp437(U'€'), std::nullopt);
    for (int b = 128; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << b;
    }
}

TEST(Clock, InstantEventsRunInOrderAtTheirTimes) {
    Clock clock(Speed::instant);
    std::vector<std::pair<char, uint64_t>> seen;
    clock.every_us(1000, [&] { seen.push_back({'a', clock.now_us()}); });
    clock.every_us(2500, [&] { seen.push_back({'b', clock.now_us()}); });
    clock.advance_to_us(5000);
    std::vector<std::pair<char, uint64_t>> expected = {{'a', 1000}, {'a', 2000}, {'b', 2500}, {'a', 3000},
                                                       {'a', 4000}, {'a', 5000}, {'b', 5000}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(clock.now_us(), 5000u);
}

TEST(Clock, HeldEventsWaitForRelease) {
    Clock clock(Speed::instant);
    int ticks = 0;
    clock.every_us(1000, [&] { ++ticks; });
    clock.hold_events(true);
    clock.advance_to_us(3500);
    EXPECT_EQ(ticks, 0);
    clock.hold_events(false);
    EXPECT_EQ(ticks, 3);
}

TEST(Keyboard, ScriptKeysComeInOrderAndWaitsHoldThemBack) {
    Machine m(headless());
    std::string error;
    m.keyboard().set_script(*parse_key_script("a{wait:100}{up}{mouse:3,4}b", error));
    EXPECT_EQ(m.keyboard().read(), 'a');
    // Polls see nothing until 100 ms of program time have passed; each empty
    // poll moves the clock by 1 ms.
    int empty_polls = 0;
    while (!m.keyboard().poll()) ++empty_polls;
    EXPECT_EQ(empty_polls, 100);
    EXPECT_EQ(m.keyboard().read(), 0);
    EXPECT_EQ(m.keyboard().read(), 72);
    EXPECT_EQ(m.keyboard().read(), 'b');
    EXPECT_EQ(m.pointer_x(), 3);
    EXPECT_EQ(m.pointer_y(), 4);
}

TEST(Keyboard, BlockingReadJumpsToTheEndOfAWait) {
    Machine m(headless());
    std::string error;
    m.keyboard().set_script(*parse_key_script("{wait:2000}x", error));
    EXPECT_EQ(m.keyboard().read(), 'x');
    EXPECT_EQ(m.clock().now_us(), 2000000u);
}

TEST(Keyboard, HeadlessRunEndsWithStatus3WhenTheScriptIsUsedUp) {
    EXPECT_EXIT(
        {
            Machine m(headless());
            std::string error;
            m.keyboard().set_script(*parse_key_script("q", error));
            m.keyboard().read();
            m.keyboard().read();
        },
        testing::ExitedWithCode(3), "");
}

// A script's snapshot that cannot be written (a name longer than the host
// takes, a folder gone since the start) is said on standard error and ends
// the run with status 2, not with the normal end of a script.
TEST(Keyboard, SnapshotThatCannotBeWrittenEndsTheRunWithStatus2) {
    testsupport::Scratch scratch{"machine_shot"};
    const struct {
        std::string folder, name;
    } cases[] = {{scratch.path().string(), std::string(300, 'a')}, {(scratch / "gone").string(), "menu"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Settings s = headless();
                s.shots_dir = c.folder;
                Machine m(s);
                m.display().set_mode("640x480x16", 640, 480, 16);
                std::string error;
                m.keyboard().set_script(*parse_key_script("{shot:" + c.name + "}q", error));
                m.keyboard().read();
                m.keyboard().read();
            },
            testing::ExitedWithCode(2), "cannot write the snapshot .*" + c.name.substr(0, 20));
    }
    EXPECT_TRUE(testsupport::names_in(scratch.path()).empty());
}

TEST(Palette, StandardEntries) {
    const auto& p16 = standard_16_colours();
    ASSERT_EQ(p16.size(), 16u);
    EXPECT_EQ(p16[7], (Rgb{170, 170, 170}));
    EXPECT_EQ(p16[14], (Rgb{255, 255, 85}));
    const auto& p = standard_256_colours();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[16], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[31], (Rgb{255, 255, 255}));
    EXPECT_EQ(p[32], (Rgb{0, 0, 255}));
    EXPECT_EQ(p[40], (Rgb{255, 0, 0}));
    EXPECT_EQ(p[124], (Rgb{0, 113, 113}));
    EXPECT_EQ(p[125], (Rgb{0, 85, 113}));
    EXPECT_EQ(p[255], (Rgb{0, 0, 0}));
}

TEST(Time, ClockSettingStartsTheWallClock) {
    // VPC_CLOCK is read by the process's machine; checked end to end through
    // ctime's text.
    EXPECT_EXIT(
        {
            setenv("VPC_CLOCK", "1995-03-07T09:05:01", 1);
            std::time_t t = pc::time();
            std::fputs(pc::ctime(&t), stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Tue Mar  7 09:05:01 1995\n");
}

} // namespace
} // namespace pc
