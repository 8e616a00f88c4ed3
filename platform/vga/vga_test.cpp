// The VGA adapter on a headless machine of its own: DAC, planes through the
// sequencer and graphics controller, mode switches, retrace, text screen.
#include "headless.h"
#include "pc/vga.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pc {
namespace {

struct VgaTest : ::testing::Test {
    Machine machine{testsupport::headless_settings()};
    Vga& vga = install_vga(machine);
    Cpu& cpu = machine.cpu();

    void select(uint16_t index_port, uint8_t index, uint8_t value) {
        cpu.out(index_port, index);
        cpu.out(uint16_t(index_port + 1), value);
    }
    uint8_t read_register(uint16_t index_port, uint8_t index) {
        cpu.out(index_port, index);
        return cpu.in(uint16_t(index_port + 1));
    }
    uint8_t peek(uint16_t seg, uint16_t off) { return cpu.memory().read8(FarPtr{off, seg}); }
    void poke(uint16_t seg, uint16_t off, uint8_t v) { cpu.memory().write8(FarPtr{off, seg}, v); }
    void set_mode(uint8_t mode) {
        Registers r;
        r.ax = mode;
        cpu.interrupt(0x10, r);
    }
};

TEST_F(VgaTest, DacTakesRgbTripletsWithAutoIncrementAndShowsThemAsEightBit) {
    set_mode(Vga::graphics_mode);
    cpu.out(Vga::dac_write_index, 5);
    for (int v : {1, 2, 3, 63, 0x7F, 32}) cpu.out(Vga::dac_data, uint8_t(v)); // 0x7F keeps its low 6 bits
    EXPECT_EQ(vga.dac(5), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(vga.dac(6), (std::array<uint8_t, 3>{63, 63, 32}));

    cpu.out(Vga::dac_read_index, 6);
    EXPECT_EQ(cpu.in(Vga::dac_data), 63);
    EXPECT_EQ(cpu.in(Vga::dac_data), 63);
    EXPECT_EQ(cpu.in(Vga::dac_data), 32);

    const Picture& p = machine.display().rendered();
    EXPECT_EQ(p.palette()[5], (Rgb{4, 8, 12}));
    EXPECT_EQ(p.palette()[6], (Rgb{255, 255, 130})); // (v << 2) | (v >> 4)

    // The mode switch loads the standard palette again.
    set_mode(Vga::graphics_mode);
    const Rgb& standard = standard_256_colours()[5];
    EXPECT_EQ(vga.dac(5), (std::array<uint8_t, 3>{uint8_t(standard.r >> 2), uint8_t(standard.g >> 2),
                                                  uint8_t(standard.b >> 2)}));
}

// What bnk_prolog(2) and bnk_epilog of a text-mode program do, port by port.
struct Saved {
    uint8_t seq2, seq4, gc5, gc6, gc4, gc7;
};

TEST_F(VgaTest, FontPlaneMapsAtA000AndTextMemoryComesBackAtB800) {
    set_mode(Vga::text_mode);
    poke(0xB800, 0, 'A');
    poke(0xB800, 1, 0x1E);
    EXPECT_EQ(vga.text_char(0, 0), 'A');
    EXPECT_EQ(vga.text_attr(0, 0), 0x1E);

    Saved saved{read_register(Vga::seq_index, 2), read_register(Vga::seq_index, 4),
                read_register(Vga::gc_index, 5),  read_register(Vga::gc_index, 6),
                read_register(Vga::gc_index, 4),  read_register(Vga::gc_index, 7)};
    // The text mode's own values.
    EXPECT_EQ(saved.seq2, 0x03);
    EXPECT_EQ(saved.seq4, 0x02);
    EXPECT_EQ(saved.gc5, 0x10);
    EXPECT_EQ(saved.gc6, 0x0E);
    EXPECT_EQ(saved.gc4, 0x00);
    select(Vga::seq_index, 2, 0x04);
    select(Vga::seq_index, 4, 0x07);
    select(Vga::gc_index, 5, 0x00);
    select(Vga::gc_index, 6, 0x04);
    select(Vga::gc_index, 4, 0x02);
    select(Vga::gc_index, 7, 0xFF);
    EXPECT_EQ(read_register(Vga::gc_index, 7), 0xFF);

    // Plane 2 at A000h: the glyph of 'A' is in its 32-byte slot.
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(peek(0xA000, uint16_t('A' * 32 + line)), vga.glyph_row('A', line));
    // Write a glyph for code 220 and read it back.
    for (int line = 0; line < 16; ++line)
        poke(0xA000, uint16_t(220 * 32 + line), uint8_t(0x80 >> (line % 8)));
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(peek(0xA000, uint16_t(220 * 32 + line)), 0x80 >> (line % 8));
    EXPECT_EQ(vga.glyph_row(220, 3), 0x10);
    // Text memory is not decoded meanwhile, and the text is untouched.
    EXPECT_EQ(peek(0xB800, 0), 0xFF);
    EXPECT_EQ(vga.text_char(0, 0), 'A');

    select(Vga::seq_index, 2, saved.seq2);
    select(Vga::seq_index, 4, saved.seq4);
    select(Vga::gc_index, 5, saved.gc5);
    select(Vga::gc_index, 6, saved.gc6);
    select(Vga::gc_index, 4, saved.gc4);
    select(Vga::gc_index, 7, saved.gc7);
    EXPECT_EQ(peek(0xB800, 0), 'A');
    EXPECT_EQ(peek(0xB800, 1), 0x1E);
    EXPECT_EQ(peek(0xA000, 0), 0xFF); // A0000h is not decoded in text mode
    // The picture is drawn from the font plane as it stands.
    poke(0xB800, 2, 220);
    poke(0xB800, 3, 0x0F);
    const Picture& p = machine.display().rendered();
    for (int line = 0; line < 16; ++line)
        for (int dot = 0; dot < 8; ++dot)
            EXPECT_EQ(p.at(8 + dot, line), (dot == line % 8) ? 15 : 0) << line << "," << dot;
}

TEST_F(VgaTest, FontIsCodePage437InOrder) {
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(vga.glyph_row(' ', line), 0);
        EXPECT_EQ(vga.glyph_row(219, line), 0xFF); // full block
        EXPECT_EQ(vga.glyph_row(221, line), 0xF0); // left half block
        EXPECT_EQ(vga.glyph_row(222, line), 0x0F); // right half block
    }
    EXPECT_EQ(vga.glyph_row(220, 0), 0); // lower half block
    EXPECT_EQ(vga.glyph_row(220, 15), 0xFF);
    EXPECT_NE(vga.glyph_row('A', 6), 0);
}

TEST_F(VgaTest, ModeSwitchClearsTracesAndSizesThePicture) {
    testsupport::Scratch dir("vga_test");
    Settings s = testsupport::headless_settings();
    s.trace_path = (dir / "trace").string();
    s.shots_dir = dir.path().string();
    Machine m(s);
    Vga& v = install_vga(m);
    EXPECT_EQ(&install_vga(m), &v);
    EXPECT_FALSE(m.has_screen());

    v.set_mode(Vga::graphics_mode);
    EXPECT_TRUE(m.has_screen());
    v.fill_window(0x2A);
    const uint8_t seven = 7;
    v.write_window(199 * 320 + 319, {&seven, 1});
    ASSERT_TRUE(m.snapshot("graphics"));
    auto shot = Picture::read_png((dir / "graphics.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 320);
    EXPECT_EQ(shot->height(), 200);
    EXPECT_EQ(shot->at(0, 0), 0x2A);
    EXPECT_EQ(shot->at(319, 199), 7);

    v.set_mode(Vga::graphics_mode);
    EXPECT_TRUE(std::all_of(v.window().begin(), v.window().end(), [](uint8_t b) { return b == 0; }));

    v.set_mode(Vga::text_mode);
    EXPECT_EQ(m.display().mode(), "text80x25");
    for (int row : {0, 24})
        for (int column : {0, 79}) {
            EXPECT_EQ(v.text_char(column, row), ' ');
            EXPECT_EQ(v.text_attr(column, row), 0x07);
        }
    v.text_screen().write("Hi");
    ASSERT_TRUE(m.snapshot("text"));
    shot = Picture::read_png((dir / "text.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 640);
    EXPECT_EQ(shot->height(), 400);
    // 'H' in light grey on black, and no cursor in the snapshot at cell 2.
    for (int line = 0; line < 16; ++line) {
        for (int dot = 0; dot < 8; ++dot) {
            EXPECT_EQ(shot->at(dot, line), (v.glyph_row('H', line) & (0x80 >> dot)) ? 7 : 0);
            EXPECT_EQ(shot->at(16 + dot, line), 0);
        }
    }
    EXPECT_EQ(testsupport::read_text(dir / "trace").value_or(""),
              "mode 320x200x256\nmode 320x200x256\nmode text80x25\n");
}

TEST_F(VgaTest, ChainFourWindowIsTheFlatBuffer) {
    set_mode(Vga::graphics_mode);
    poke(0xA000, 321, 9);
    EXPECT_EQ(vga.window()[321], 9);
    const uint8_t four = 4;
    vga.write_window(63999, {&four, 1});
    EXPECT_EQ(peek(0xA000, 63999), 4);
    EXPECT_EQ(machine.display().rendered().at(319, 199), 4);
}

// Mode 13h maps 64 KB at A000: the first byte past it (B000:0000) is no
// memory and reads as FFh, not as the window's first byte again.
TEST_F(VgaTest, ChainFourWindowEndsAtItsLastByte) {
    set_mode(Vga::graphics_mode);
    poke(0xA000, 0, 9);
    poke(0xA000, 0xFFFF, 7);
    EXPECT_EQ(peek(0xA000, 0xFFFF), 7);
    EXPECT_EQ(peek(0xB000, 0), 0xFF);
    poke(0xB000, 0, 5);
    EXPECT_EQ(peek(0xA000, 0), 9);

    // In chain 4 a byte lies in plane (offset mod 4): the map mask writes
    // only the bytes of the planes it enables.
    select(Vga::seq_index, 2, 0x01);
    for (uint16_t off = 0; off < 4; ++off) poke(0xA000, off, uint8_t(0x20 + off));
    select(Vga::seq_index, 2, 0x0F);
    EXPECT_EQ(peek(0xA000, 0), 0x20);
    for (uint16_t off = 1; off < 4; ++off) EXPECT_EQ(peek(0xA000, off), 0) << off;
}

// In odd/even mode an even byte goes to planes 0 and 2, an odd one to 1 and
// 3, as the map mask allows: plane 2 alone enabled still takes the byte.
TEST_F(VgaTest, OddEvenWritesReachTheUpperPlanesToo) {
    set_mode(Vga::text_mode);
    select(Vga::seq_index, 2, 0x0C);
    poke(0xB800, 0, 0x5A);
    poke(0xB800, 1, 0xA5);
    select(Vga::gc_index, 4, 2);
    EXPECT_EQ(peek(0xB800, 0), 0x5A);
    EXPECT_EQ(peek(0xB800, 1), 0xA5);
    select(Vga::seq_index, 2, 0x03);
    select(Vga::gc_index, 4, 0);
}

// The wait every program here uses: leave a retrace in progress, then wait
// for the next one to begin.
void wait_retrace(Cpu& cpu) {
    while (cpu.in(Vga::input_status)&Vga::retrace_bit) {
    }
    while (!(cpu.in(Vga::input_status)&Vga::retrace_bit)) {
    }
}

TEST_F(VgaTest, RetraceWaitEnteredDuringARetraceWaitsForTheNextOne) {
    Clock& clock = machine.clock();
    // Inside the retrace that starts frame 3.
    uint64_t frame3 = Vga::next_retrace_start(Vga::next_retrace_start(Vga::next_retrace_start(0)));
    clock.advance_to_us(frame3 + 10);
    ASSERT_TRUE(Vga::in_retrace(clock.now_us()));
    wait_retrace(cpu);
    EXPECT_EQ(clock.now_us(), Vga::next_retrace_start(frame3));
    EXPECT_EQ(clock.now_us(), 57143u); // 4/70 s

    // Entered between retraces it returns at the next start.
    clock.advance_us(5000);
    wait_retrace(cpu);
    EXPECT_EQ(clock.now_us(), 71429u); // 5/70 s
}

TEST_F(VgaTest, ThousandsOfRetraceWaitsCostNoHostTime) {
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 7000; ++frame) wait_retrace(cpu);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(machine.clock().now_us(), 100000000u); // 7000 frames at 70 Hz
}

TEST_F(VgaTest, RetraceTimingTable) {
    struct Case {
        uint64_t t, next_start, end;
        bool in;
    };
    for (const Case& c : {Case{0, 14286, 64, true}, Case{63, 14286, 64, true}, Case{64, 14286, 64, false},
                          Case{14285, 14286, 64, false}, Case{14286, 28572, 14350, true}}) {
        EXPECT_EQ(Vga::in_retrace(c.t), c.in) << c.t;
        EXPECT_EQ(Vga::next_retrace_start(c.t), c.next_start) << c.t;
        if (c.in) {
            EXPECT_EQ(Vga::retrace_end(c.t), c.end) << c.t;
        }
    }
}

TEST_F(VgaTest, TextScreenHandlesLineEndsWrapAndScroll) {
    set_mode(Vga::text_mode);
    TextScreen& screen = vga.text_screen();
    screen.write("ab\ncd\rX");
    EXPECT_EQ(vga.text_char(0, 0), 'a');
    EXPECT_EQ(vga.text_char(0, 1), 'X');
    EXPECT_EQ(vga.text_char(1, 1), 'd');
    EXPECT_EQ(vga.cursor_column(), 1);
    EXPECT_EQ(vga.cursor_row(), 1);

    // A full line wraps; writing past the last row scrolls up by one.
    screen.move_cursor(0, 24);
    screen.write(std::string(80, 'z'));
    EXPECT_EQ(vga.text_char(79, 23), 'z');
    EXPECT_EQ(vga.text_char(0, 24), ' ');
    EXPECT_EQ(vga.text_char(0, 0), 'X'); // row 1 moved to row 0
    EXPECT_EQ(vga.cursor_row(), 24);
    EXPECT_EQ(vga.cursor_column(), 0);

    // The BIOS sees the same cursor.
    Registers r;
    r.ax = 0x0200;
    r.dx = 0x0305; // row 3, column 5
    cpu.interrupt(0x10, r);
    r.ax = 0x0300;
    cpu.interrupt(0x10, r);
    EXPECT_EQ(r.dx, 0x0305);
    screen.write("Q");
    EXPECT_EQ(vga.text_char(5, 3), 'Q');

    screen.clear();
    EXPECT_EQ(vga.text_char(5, 3), ' ');
    EXPECT_EQ(vga.cursor_column(), 0);
    EXPECT_EQ(vga.cursor_row(), 0);
}

TEST(VgaGoing, GivesVector10BackAndFreesItsRoutine) {
    Machine machine{testsupport::headless_settings()};
    Cpu& cpu = machine.cpu();
    const FarPtr earlier = cpu.vector(0x10);
    FarPtr bios;
    {
        Vga vga(machine);
        bios = cpu.vector(0x10);
        EXPECT_NE(bios, earlier);
    }
    EXPECT_EQ(cpu.vector(0x10), earlier);
    Registers regs;
    regs.ax = 0x0F00;
    cpu.call(bios, regs); // a stale address does nothing: no mode answers
    EXPECT_EQ(regs.ax, 0x0F00);
}

} // namespace
} // namespace pc
