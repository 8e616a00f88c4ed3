// kurmo on the emulated VGA: the pointer as the text picture shows it, checked
// dot by dot against the arrow drawn over the characters beneath; the glyph
// transfer through the font plane; the register set-up; the timer hook.
#include "kurmo.h"

#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The arrow as it must look: X the cell's foreground, o its background,
// . the dot of the character beneath. Pattern row i lies on dot row y + i,
// column c on dot column x + 1 + c.
const char* const arrow[16] = {
    "ooo.....", "oXo.....", "oXo.....", "oXXo....", "oXXo....", "oXXXo...", "oXXXo...", "oXXXXo..",
    "oXXXXo..", "oXXXXXX.", "oXXXXXX.", "oXooXoo.", "...oXoo.", "....oXo.", "....oXo.", "....ooo.",
};

constexpr uint8_t attribute = 0x1E; // yellow on blue
constexpr uint8_t ink = 14, ground = 1;
constexpr int width = 640, height = 400;

// The screen every case starts from: codes that vary from cell to cell, none
// of them a pointer code.
uint8_t start_code(int column, int row) { return uint8_t(33 + (column * 7 + row * 13) % 180); }

void put_cell(int column, int row, uint8_t code) {
    pc::pokeb(0xB800, uint16_t(column * 2 + row * 160), code);
}

uint8_t cell(int column, int row) { return pc::peekb(0xB800, uint16_t(column * 2 + row * 160)); }

struct Dot {
    int16_t x, y;
};

class KurmoTest : public ::testing::Test {
protected:
    pc::Vga& vga = pc::install_vga();

    void SetUp() override { start(false); }

    // A fresh start: text mode, the start screen, every kurmo global at its
    // start value, kurmo_init. Unless `hooked`, the timer is given back at
    // once, so that the cases drive kurmo_show with no tick in between.
    void start(bool hooked) {
        pc::install_mouse();
        vga.set_mode(pc::Vga::text_mode);  // fresh font and text memory
        for (int row = 0; row < 27; ++row) // two rows past the screen: rows are not clipped
            for (int column = 0; column < 80; ++column) {
                put_cell(column, row, start_code(column, row));
                pc::pokeb(0xB800, uint16_t(column * 2 + row * 160 + 1), attribute);
            }
        kurmo_on = kurmo_x = kurmo_y = kurmo_xr = kurmo_yr = kurmo_px = kurmo_py = 0;
        kurmo_int8 = {};
        ASSERT_EQ(kurmo_init(), 1);
        if (!hooked) kurmo_close();
    }

    // The text picture as the display shows it now.
    static pc::Picture render() { return pc::Machine::current().display().rendered(); }

    // The picture of the start screen with the codes of `changed` cells, and
    // the arrow at `at`. Cells given a pointer code show their start
    // character in the picture, with the arrow over it.
    pc::Picture expected(const std::vector<std::pair<Dot, uint8_t>>& changed, std::optional<Dot> at) {
        std::vector<uint8_t> saved;
        for (auto& [c, code] : changed) {
            saved.push_back(cell(c.x, c.y));
            put_cell(c.x, c.y, code >= 220 && code <= 223 ? start_code(c.x, c.y) : code);
        }
        pc::Picture picture = render();
        for (size_t i = changed.size(); i-- > 0;) put_cell(changed[i].first.x, changed[i].first.y, saved[i]);
        if (!at) return picture;
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 8; ++c) {
                int x = at->x + 1 + c, y = at->y + i;
                if (x >= width || y >= height || arrow[i][c] == '.') continue;
                picture.set(x, y, arrow[i][c] == 'X' ? ink : ground);
            }
        return picture;
    }
};

// Reports the first dot where two pictures differ.
::testing::AssertionResult same_picture(const pc::Picture& got, const pc::Picture& want) {
    if (got.width() != want.width() || got.height() != want.height())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.at(x, y) != want.at(x, y))
                return ::testing::AssertionFailure() << "dot (" << x << ", " << y << ") is "
                                                     << int(got.at(x, y)) << ", want " << int(want.at(x, y));
    return ::testing::AssertionSuccess();
}

struct Step {
    enum Op { show, hide, reveal, write } op;
    int16_t x = 0, y = 0; // show: dot; write: cell
    uint8_t code = 0;     // write
};

struct Case {
    const char* what;
    std::vector<Step> steps;    // after kurmo_init, which draws at dot (1, 1)
    std::optional<Dot> pointer; // where the arrow must show; none: nowhere
    // Cells (column, row) whose code must differ from the start screen. Rows
    // 25 and 26 are text memory past the screen.
    std::vector<std::pair<Dot, uint8_t>> cells;
};

const Case cases[] = {
    {"first drawing at dot (1, 1)",
     {},
     Dot{1, 1},
     {{{0, 0}, 220}, {{1, 0}, 221}, {{0, 1}, 222}, {{1, 1}, 223}}},
    {"x a multiple of 8 spreads over both columns",
     {{Step::show, 80, 40}},
     Dot{80, 40},
     {{{10, 2}, 220}, {{11, 2}, 221}, {{10, 3}, 222}, {{11, 3}, 223}}},
    {"y AND 15 = 0 keeps to the top row",
     {{Step::show, 100, 48}},
     Dot{100, 48},
     {{{12, 3}, 220}, {{13, 3}, 221}, {{12, 4}, 222}, {{13, 4}, 223}}},
    {"x AND 7 = 7 keeps to the right column",
     {{Step::show, 103, 50}},
     Dot{103, 50},
     {{{12, 3}, 220}, {{13, 3}, 221}, {{12, 4}, 222}, {{13, 4}, 223}}},
    {"a one-dot move in the same cell redraws the block",
     {{Step::show, 100, 50}, {Step::show, 101, 51}},
     Dot{101, 51},
     {{{12, 3}, 220}, {{13, 3}, 221}, {{12, 4}, 222}, {{13, 4}, 223}}},
    {"a move along the row redraws the block",
     {{Step::show, 100, 50}, {Step::show, 300, 50}},
     Dot{300, 50},
     {{{37, 3}, 220}, {{38, 3}, 221}, {{37, 4}, 222}, {{38, 4}, 223}}},
    {"a move onto an overlapping block reads the real codes",
     {{Step::show, 100, 50}, {Step::show, 108, 66}},
     Dot{108, 66},
     {{{13, 4}, 220}, {{14, 4}, 221}, {{13, 5}, 222}, {{14, 5}, 223}}},
    {"column 79 shows its part and leaves column 80 alone",
     {{Step::show, 636, 100}},
     Dot{636, 100},
     {{{79, 6}, 220}, {{79, 7}, 222}}},
    {"dot 640 shows nothing", {{Step::show, 640, 100}}, std::nullopt, {}},
    {"the last text row writes past the screen",
     {{Step::show, 200, 390}},
     Dot{200, 390},
     {{{25, 24}, 220}, {{26, 24}, 221}, {{25, 25}, 222}, {{26, 25}, 223}}},
    {"text written under the pointer is undone by the next move",
     {{Step::show, 100, 50}, {Step::write, 12, 3, 'Z'}, {Step::write, 14, 3, 'Y'}, {Step::show, 300, 200}},
     Dot{300, 200},
     {{{37, 12}, 220}, {{38, 12}, 221}, {{37, 13}, 222}, {{38, 13}, 223}, {{14, 3}, 'Y'}}},
    {"hide puts the codes back", {{Step::show, 100, 50}, {Step::hide}}, std::nullopt, {}},
    {"hide twice restores only once",
     {{Step::show, 100, 50}, {Step::hide}, {Step::write, 12, 3, 'Z'}, {Step::hide}},
     std::nullopt,
     {{{12, 3}, 'Z'}}},
    {"a hidden pointer does not move", {{Step::hide}, {Step::show, 300, 200}}, std::nullopt, {}},
    {"reveal while shown changes nothing",
     {{Step::show, 100, 50}, {Step::reveal}},
     Dot{100, 50},
     {{{12, 3}, 220}, {{13, 3}, 221}, {{12, 4}, 222}, {{13, 4}, 223}}},
    {"reveal takes the cell for a dot",
     {{Step::show, 300, 200}, {Step::hide}, {Step::reveal}}, // cell (37, 12): dot (37 >> 3, 12 >> 4)
     Dot{4, 0},
     {{{0, 0}, 220}, {{1, 0}, 221}, {{0, 1}, 222}, {{1, 1}, 223}}},
};

TEST_F(KurmoTest, ComposesThePointerOverTheText) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(false);
        for (const auto& s : c.steps) {
            switch (s.op) {
            case Step::show:
                kurmo_show(s.x, s.y);
                break;
            case Step::hide:
                kurmo_hide();
                break;
            case Step::reveal:
                kurmo_reveal();
                break;
            case Step::write:
                put_cell(s.x, s.y, s.code);
                break;
            }
        }
        for (int row = 0; row < 27; ++row)
            for (int column = 0; column < 80; ++column) {
                uint8_t want = start_code(column, row);
                for (auto& [at, code] : c.cells)
                    if (at.x == column && at.y == row) want = code;
                ASSERT_EQ(cell(column, row), want) << "cell (" << column << ", " << row << ")";
            }
        EXPECT_TRUE(same_picture(render(), expected(c.cells, c.pointer)));
    }
}

TEST_F(KurmoTest, ReportsTheCellAndKeepsItWhileHidden) {
    int16_t x = -1, y = -1;
    kurmo_show(300, 200);
    kurmo_getxy(&x, &y);
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 12);
    kurmo_hide();
    kurmo_show(100, 50);
    kurmo_getxy(&x, &y);
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(kurmo_on, 0);
    kurmo_reveal();
    EXPECT_EQ(kurmo_on, 1);
}

TEST_F(KurmoTest, GlyphsGoThroughTheFontPlaneAtARetrace) {
    // kurmo_init read the font as the plane holds it: 16 rows a code, 0 to 254.
    for (int code = 0; code < 255; ++code)
        for (int line = 0; line < 16; ++line)
            ASSERT_EQ(kurmo_font[code * 16 + line], vga.glyph_row(uint8_t(code), line)) << code;

    uint8_t glyphs[4 * 16], back[4 * 16];
    for (int i = 0; i < 64; ++i) glyphs[i] = uint8_t(i * 37 + 5);
    std::vector<uint8_t> unused_halves;
    for (int code = 219; code < 225; ++code)
        for (int i = 16; i < 32; ++i) unused_halves.push_back(vga.plane_byte(2, uint16_t(code * 32 + i)));
    uint8_t neighbour = vga.glyph_row(219, 15);

    vga_char(4, 220, glyphs, 1);
    EXPECT_TRUE(pc::Vga::in_retrace(pc::Machine::current().clock().now_us())) << "sent during a retrace";
    EXPECT_TRUE(pc::Machine::current().cpu().interrupts_enabled());
    for (int g = 0; g < 4; ++g)
        for (int line = 0; line < 16; ++line)
            ASSERT_EQ(vga.glyph_row(uint8_t(220 + g), line), glyphs[g * 16 + line]);
    size_t k = 0;
    for (int code = 219; code < 225; ++code)
        for (int i = 16; i < 32; ++i)
            ASSERT_EQ(vga.plane_byte(2, uint16_t(code * 32 + i)), unused_halves[k++]) << "slot half skipped";
    EXPECT_EQ(vga.glyph_row(219, 15), neighbour);
    EXPECT_EQ(vga.glyph_row(224, 0), kurmo_font[224 * 16]);

    vga_char(4, 220, back, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 64), std::vector<uint8_t>(glyphs, glyphs + 64));

    // Called while a retrace is already under way, the transfer waits for the
    // next one: what is left of this one may be too short for it.
    // The status register is read once between two retraces first: three
    // equal readings in a row would count as a wait for the edge already.
    pc::Clock& clock = pc::Machine::current().clock();
    uint64_t next = pc::Vga::next_retrace_start(clock.now_us() + 200);
    clock.advance_to_us(next - 100);
    ASSERT_EQ(pc::inportb(0x3DA) & 0x08, 0);
    uint64_t under_way = next + 20;
    clock.advance_to_us(under_way);
    ASSERT_TRUE(pc::Vga::in_retrace(clock.now_us()));
    vga_char(4, 220, glyphs, 1);
    EXPECT_GE(clock.now_us(), pc::Vga::next_retrace_start(under_way));
    EXPECT_TRUE(pc::Vga::in_retrace(clock.now_us()));
    // A character drawn with a sent glyph shows it.
    put_cell(40, 10, 221);
    pc::Picture picture = render();
    for (int line = 0; line < 16; ++line)
        for (int bit = 0; bit < 8; ++bit)
            ASSERT_EQ(picture.at(40 * 8 + bit, 10 * 16 + line),
                      (glyphs[16 + line] >> (7 - bit)) & 1 ? ink : ground);
}

TEST_F(KurmoTest, BankSetUpMapsOnePlaneAndPutsTheRegistersBack) {
    struct Reg {
        uint16_t port;
        uint8_t index;
    };
    const Reg regs[6] = {{0x3C4, 2}, {0x3C4, 4}, {0x3CE, 5}, {0x3CE, 6}, {0x3CE, 4}, {0x3CE, 7}};
    auto read = [](Reg r) {
        pc::outportb(r.port, r.index);
        return pc::inportb(uint16_t(r.port + 1));
    };
    // Text mode's own values, as the BIOS set them.
    uint8_t before[6];
    for (int i = 0; i < 6; ++i) before[i] = read(regs[i]);

    for (int16_t bank = 0; bank < 4; ++bank) {
        SCOPED_TRACE(bank);
        bnk_prolog(bank);
        const uint8_t want[6] = {uint8_t(1 << bank), 0x07, 0x00, 0x04, uint8_t(bank), 0xFF};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(read(regs[i]), want[i]) << "register " << i;
        pc::pokeb(0xA000, 0x3000, uint8_t(0xA0 + bank));
        EXPECT_EQ(vga.plane_byte(bank, 0x3000), 0xA0 + bank) << "written to the plane mapped";
        EXPECT_EQ(pc::peekb(0xA000, 0x3000), 0xA0 + bank) << "read from it";
        bnk_epilog();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(read(regs[i]), before[i]) << "register " << i;
    }
    // Put back, the text screen is text memory again.
    EXPECT_EQ(cell(0, 0), 220);
}

TEST_F(KurmoTest, TimerHookFollowsTheMouseAndCloseUnhooks) {
    pc::Machine& machine = pc::Machine::current();
    pc::Timer& timer = pc::install_timer();
    pc::FarPtr bios = pc::getvect(8);
    start(true);
    EXPECT_EQ(kurmo_int8, bios);
    EXPECT_NE(pc::getvect(8), bios);

    machine.set_pointer(300, 200);
    uint32_t ticks = timer.ticks();
    machine.clock().advance_us(120000); // two ticks
    EXPECT_GE(timer.ticks(), ticks + 2) << "the BIOS routine still runs";
    EXPECT_EQ(kurmo_xr, 300);
    EXPECT_EQ(kurmo_yr, 200);
    EXPECT_TRUE(
        same_picture(render(), expected({{{37, 12}, 220}, {{38, 12}, 221}, {{37, 13}, 222}, {{38, 13}, 223}},
                                        Dot{300, 200})));

    kurmo_hide();
    machine.set_pointer(100, 50);
    machine.clock().advance_us(120000);
    EXPECT_EQ(kurmo_xr, 300) << "hidden: ticks draw nothing";

    kurmo_close();
    EXPECT_EQ(pc::getvect(8), bios);
    kurmo_reveal();
    machine.clock().advance_us(120000);
    EXPECT_EQ(kurmo_xr, 4) << "unhooked: the pointer stays where reveal drew it";
}

TEST_F(KurmoTest, DirectDrawingsWithTheTickRunningLeaveTheScreenIntact) {
    // A program may call kurmo_show itself while the hook draws at the mouse:
    // the tick that comes when the glyph transfer enables interrupts must not
    // draw in the middle of the program's drawing.
    pc::Machine& machine = pc::Machine::current();
    pc::install_timer();
    start(true);
    machine.set_pointer(500, 300);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        machine.clock().advance_us(30000); // about one tick in two calls
        kurmo_show(int16_t(i * 37 % 630), int16_t(i * 23 % 390));
        for (int row = 0; row < 27; ++row)
            for (int column = 0; column < 80; ++column) {
                bool in_block = column - kurmo_px >= 0 && column - kurmo_px < 2 && row - kurmo_py >= 0 &&
                                row - kurmo_py < 2;
                if (in_block) continue;
                ASSERT_EQ(cell(column, row), start_code(column, row))
                    << "cell (" << column << ", " << row << ")";
            }
    }
    kurmo_close();
    kurmo_hide();
    for (int row = 0; row < 27; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(cell(column, row), start_code(column, row)) << "cell (" << column << ", " << row << ")";
}

TEST(KurmoNoMouse, InitWithoutADriverDoesNothing) {
    // No mouse driver: interrupt 33h has no routine, so reset answers AX = 0.
    // The timer runs, so that a close that gave back an empty vector would
    // stop it.
    pc::install_timer();
    pc::FarPtr timer_vector = pc::getvect(8), mouse_vector = pc::getvect(0x33);
    ASSERT_NE(timer_vector, pc::FarPtr{});
    pc::setvect(0x33, {});
    kurmo_int8 = {};
    kurmo_on = 0;
    EXPECT_EQ(kurmo_init(), 0);
    EXPECT_EQ(kurmo_on, 0);
    EXPECT_EQ(pc::getvect(8), timer_vector);
    kurmo_close();
    EXPECT_EQ(pc::getvect(8), timer_vector) << "nothing was hooked, so nothing is given back";
    pc::setvect(0x33, mouse_vector);
}

} // namespace
