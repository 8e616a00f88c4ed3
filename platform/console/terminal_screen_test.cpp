// The terminal screen a child's output fills: text, line ends, wrapping and
// scrolling, the cursor moves and erasing our console writes, UTF-8, and the
// key request of a child of ours, however the output is cut.
#include "pc/console.h"

#include <gtest/gtest.h>

namespace {

std::string row_text(const pc::TerminalScreen& screen, int row) {
    std::string text;
    for (int column = 0; column < screen.columns(); ++column)
        text += static_cast<char>(screen.at(column, row));
    return text;
}

TEST(TerminalScreen, ShowsWhatAProgramWritesAsATerminalWould) {
    struct Case {
        const char* what;
        std::string output;
        std::vector<std::string> rows; // a 4x3 screen
    } cases[] = {
        {"line ends", "ab\r\ncd", {"ab  ", "cd  ", "    "}},
        {"a full line then CR LF leaves no empty line", "abcd\r\nef", {"abcd", "ef  ", "    "}},
        {"a fifth character wraps", "abcde", {"abcd", "e   ", "    "}},
        {"the last line feed scrolls", "a\r\nb\r\nc\r\nd", {"b   ", "c   ", "d   "}},
        {"clear and home, as our console writes them", "xyz\x1b[2J\x1b[Hq", {"q   ", "    ", "    "}},
        {"cursor position, one-based", "\x1b[3;2Hz", {"    ", "    ", " z  "}},
        {"erase to the end of the line", "abcd\x1b[1;2H\x1b[K", {"a   ", "    ", "    "}},
        {"backspace; a tab with no stop left goes to the last column", "ab\bc\tx", {"ac x", "    ", "    "}},
        {"colours are read and not shown", "\x1b[1;31mR\x1b[0m", {"R   ", "    ", "    "}},
        {"UTF-8 in code page 437, '?' without a code", "ñ€", {"\xA4?  ", "    ", "    "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::TerminalScreen screen(4, 3);
        // Byte by byte as well as whole: output comes in any pieces.
        pc::TerminalScreen piecewise(4, 3);
        screen.feed(c.output);
        for (char b : c.output) piecewise.feed(std::string_view(&b, 1));
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(row_text(screen, row), c.rows[size_t(row)]) << "row " << row;
            EXPECT_EQ(row_text(piecewise, row), c.rows[size_t(row)]) << "row " << row;
        }
    }
}

TEST(TerminalScreen, CountsTheKeyRequestsOfAChildOfOurs) {
    pc::TerminalScreen screen(10, 2);
    std::string request(pc::console_box_key_request);
    screen.feed("a" + request.substr(0, 3));
    EXPECT_EQ(screen.take_key_requests(), 0);
    screen.feed(request.substr(3) + "b" + request + "\x1b_other\x1b\\" + "c");
    EXPECT_EQ(screen.take_key_requests(), 2);
    EXPECT_EQ(screen.take_key_requests(), 0);
    EXPECT_EQ(row_text(screen, 0), "abc       ") << "requests show nothing";
}

// Each erase, from a full screen with the cursor on the second cell of the
// middle row: the cursor's own cell goes with the part before it as well as
// with the part after it. Cursor moves stop at the screen's edges.
TEST(TerminalScreen, ErasesAroundTheCursorAndStopsMovesAtTheEdges) {
    struct Case {
        const char* sequence;
        std::vector<std::string> rows;
    } cases[] = {
        {"\x1b[J", {"abcd", "e   ", "    "}},           {"\x1b[1J", {"    ", "  gh", "ijkl"}},
        {"\x1b[2J", {"    ", "    ", "    "}},          {"\x1b[K", {"abcd", "e   ", "ijkl"}},
        {"\x1b[1K", {"abcd", "  gh", "ijkl"}},          {"\x1b[2K", {"abcd", "    ", "ijkl"}},
        {"\x1b[1;1H\x1bMz", {"zbcd", "efgh", "ijkl"}},  {"\x1b[9;9Hz", {"abcd", "efgh", "ijkz"}},
        {"\x1b[9Dz\x1b[9Az", {"azcd", "zfgh", "ijkl"}}, {"\x1b[9C\x1b[9Bz", {"abcd", "efgh", "ijkz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        pc::TerminalScreen screen(4, 3);
        screen.feed(std::string("abcd\r\nefgh\r\nijkl\x1b[2;2H") + c.sequence);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(row_text(screen, row), c.rows[size_t(row)]) << "row " << row;
    }
}

} // namespace
