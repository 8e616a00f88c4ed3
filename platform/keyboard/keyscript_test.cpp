// Key scripts as the keyboard buffer gets them, and the sequences a terminal
// sends for the PC's keys.
#include "pc/keyboard.h"
#include "pc/keyscript.h"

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

// Every extended key a terminal can send comes back as its scan code, and the
// sequences of the usual terminals are known.
TEST(TerminalKeys, SequencesAndScanCodesBothWays) {
    int sent = 0;
    for (int scan = 0; scan < 256; ++scan) {
        std::string bytes = terminal_key_bytes(static_cast<uint8_t>(scan), true);
        if (bytes.empty()) continue;
        ++sent;
        ASSERT_EQ(bytes[0], '\x1b') << scan;
        EXPECT_EQ(scan_code_of_sequence(std::string_view(bytes).substr(1)), scan) << scan;
    }
    EXPECT_GE(sent, 24); // arrows, F1 to F10, Alt+F1 to Alt+F10 at least
    struct Case {
        const char* sequence;
        std::optional<uint8_t> scan;
    } cases[] = {
        {"[A", 72},         {"[B", 80},   {"[D", 75},     {"[C", 77},      {"OP", 59},
        {"[15~", 63},       {"[21~", 68}, {"[1;3P", 104}, {"[21;3~", 113}, {"[Z9", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_code_of_sequence(c.sequence), c.scan) << c.sequence;
    // Ordinary keys go as UTF-8; Enter as CR and Backspace as DEL, as terminals send them.
    EXPECT_EQ(terminal_key_bytes(164, false), "ñ");
    EXPECT_EQ(terminal_key_bytes(13, false), "\r");
    EXPECT_EQ(terminal_key_bytes(8, false), "\x7f");
}

} // namespace
} // namespace pc
