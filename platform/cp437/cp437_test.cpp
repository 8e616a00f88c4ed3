// Code page 437 text: the compile-time literals, the conversions both ways
// and the code a typed character gives.
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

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

// A malformed or cut-off UTF-8 sequence decodes as one replacement character
// and never reads past the text.
TEST(Cp437, MalformedUtf8DecodesAsReplacement) {
    struct Case {
        std::string_view text;
        char32_t first;
        size_t next;
    } cases[] = {
        {"\x80"
         "a",
         0xFFFD, 1},
        {"\xC3", 0xFFFD, 1},
        {"\xE2\x82", 0xFFFD, 2},
        {"\xC3x", 0xFFFD, 1},
        {"\xC3\xB1", U'ñ', 2},
        {"\xE2\x82\xAC", U'€', 3},
    };
    for (const auto& c : cases) {
        size_t i = 0;
        EXPECT_EQ(decode_utf8(c.text, i), c.first) << c.text;
        EXPECT_EQ(i, c.next) << c.text;
    }
}

} // namespace
} // namespace pc
