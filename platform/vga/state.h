// What the VGA adapter holds, private to platform/vga: video memory, the
// register blocks, the DAC, the retrace polling and the text cursor, with the
// CPU's window onto the memory and the text screen console output writes to.
#pragma once

#include "pc/vga.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

struct Vga::State {
    explicit State(Vga& vga) : aperture_(vga), console_(vga) {}

    // The CPU's window A0000h-BFFFFh, decoded through the registers.
    class Aperture : public MemoryWindow {
    public:
        explicit Aperture(Vga& vga) : vga_(vga) {}
        uint8_t read(uint32_t offset) override;
        void write(uint32_t offset, uint8_t value) override;

    private:
        Vga& vga_;
    };

    class Console : public TextScreen {
    public:
        explicit Console(Vga& vga) : vga_(vga) {}
        void write(std::string_view cp437) override;
        void clear() override;
        void move_cursor(int column, int row) override;

    private:
        void put(uint8_t c);
        void line_feed();
        Vga& vga_;
    };

    Aperture aperture_;
    Console console_;
    bool console_registered_ = false;

    // Plane p, offset o lives at memory_[o*4 + p]: mode 13h's chain-4 window
    // is then the plain byte run memory_[0..64000).
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(4 * 0x10000, 0);
    uint8_t mode_ = 0;

    std::array<uint8_t, 5> seq_{}; // sequencer registers 0-4
    std::array<uint8_t, 9> gc_{};  // graphics controller registers 0-8
    uint8_t seq_selected_ = 0, gc_selected_ = 0;

    std::array<std::array<uint8_t, 3>, 256> dac_{};
    uint8_t dac_write_ = 0, dac_read_ = 0;
    int dac_write_part_ = 0, dac_read_part_ = 0;

    // Retrace polling: three reads in a row with the same value mean the
    // program spins on the bit, so the clock moves on to the next edge.
    uint8_t last_status_ = 0xFF;
    int same_status_reads_ = 0;

    int cursor_column_ = 0, cursor_row_ = 0;
    int cursor_start_ = 14, cursor_end_ = 15;
    bool cursor_hidden_ = false;

    // What the text screen in the picture was last drawn from. The window
    // asks for the picture at its own rate; the cells are drawn again only
    // when the memory, the cursor or the blink phase moved on since.
    struct TextLook {
        int cursor_column, cursor_row, cursor_start, cursor_end;
        bool cursor_hidden, live, blink_off;
        friend bool operator==(const TextLook&, const TextLook&) = default;
    };
    std::optional<TextLook> drawn_look_; // none: the picture is new
    std::vector<uint8_t> drawn_memory_;
};

} // namespace pc
