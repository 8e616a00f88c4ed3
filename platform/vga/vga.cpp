// The VGA adapter: video memory and the CPU window onto it, the sequencer and
// graphics controller, the DAC, the input status register and int 10h.
#include "pc/vga.h"
#include "state.h"

#include "pc/fonts.h"

#include <algorithm>
#include <string>

namespace pc {
namespace {

constexpr uint32_t aperture_start = 0xA0000, aperture_bytes = 0x20000;
constexpr uint64_t frame_units = 1000000; // one frame in units of 1/70 us
constexpr uint64_t hz = 70;

// Sequencer registers.
constexpr int seq_map_mask = 2, seq_memory_mode = 4;
constexpr uint8_t chain4 = 0x08, odd_even_off = 0x04;
// Graphics controller registers.
constexpr int gc_read_map = 4, gc_misc = 6;

// Register values the BIOS loads for each mode: sequencer 0-4, then the
// graphics controller 0-8 (mode 5, miscellaneous 6 with its memory map).
struct ModeRegisters {
    uint8_t mode;
    std::array<uint8_t, 5> seq;
    std::array<uint8_t, 9> gc;
};
constexpr std::array<ModeRegisters, 2> mode_registers = {{
    // Text: planes 0/1 odd/even at B8000h (32 KB), font in plane 2.
    {Vga::text_mode, {0x03, 0x00, 0x03, 0x00, 0x02}, {0, 0, 0, 0, 0, 0x10, 0x0E, 0x00, 0xFF}},
    // 320x200: chain-4, all planes at A0000h (64 KB).
    {Vga::graphics_mode, {0x03, 0x01, 0x0F, 0x00, 0x0E}, {0, 0, 0, 0, 0, 0x40, 0x05, 0x0F, 0xFF}},
}};

const ModeRegisters* registers_of(uint8_t mode) {
    for (const auto& m : mode_registers)
        if (m.mode == mode) return &m;
    return nullptr;
}

size_t at(int plane, uint32_t offset) { return size_t(offset & 0xFFFF) * 4 + size_t(plane); }

} // namespace

// ---- Retrace timing: frame n of the 70 Hz display starts at n/70 s. ----

bool Vga::in_retrace(uint64_t t_us) { return (t_us * hz) % frame_units < retrace_us * hz; }

uint64_t Vga::next_retrace_start(uint64_t t_us) {
    uint64_t n = (t_us * hz) / frame_units + 1;
    return (n * frame_units + hz - 1) / hz;
}

uint64_t Vga::retrace_end(uint64_t t_us) {
    uint64_t n = (t_us * hz) / frame_units;
    return (n * frame_units + retrace_us * hz + hz - 1) / hz;
}

// ---- The adapter. ----

Vga::Vga(Machine& machine)
    : machine_(machine), ports_(machine.cpu()),
      int10_(machine.cpu(), 0x10, [this](Registers& regs) { bios_video(regs); }),
      s_(std::make_unique<State>(*this)) {
    load_registers(text_mode);
    load_font();
    attach_ports();
    machine_.cpu().memory().map(aperture_start, aperture_bytes, &s_->aperture_);
}

// The ports and interrupt 10h go back as their claim and hook go.
Vga::~Vga() {
    if (s_->console_registered_) set_text_screen(nullptr);
    machine_.cpu().memory().map(aperture_start, aperture_bytes, nullptr);
    if (machine_.display().has_mode()) machine_.display().set_renderer(nullptr);
}

uint8_t Vga::mode() const { return s_->mode_; }
std::span<const uint8_t> Vga::window() const { return {s_->memory_.data(), window_bytes}; }
std::array<uint8_t, 3> Vga::dac(uint8_t index) const { return s_->dac_[index]; }
int Vga::cursor_column() const { return s_->cursor_column_; }
int Vga::cursor_row() const { return s_->cursor_row_; }
TextScreen& Vga::text_screen() { return s_->console_; }

namespace {

// A register block behind an index port and a data port, as the sequencer's
// and the graphics controller's: the index selects, the data port reads and
// writes the selected register; one past the block reads FFh and takes no
// write.
template <size_t N>
void map_register_block(PortClaim& ports, uint16_t index_port, uint16_t data_port, uint8_t& selected,
                        std::array<uint8_t, N>& registers) {
    ports.map(
        index_port, [&selected] { return selected; }, [&selected](uint8_t v) { selected = v; });
    ports.map(
        data_port, [&] { return selected < N ? registers[selected] : uint8_t(0xFF); },
        [&](uint8_t v) {
            if (selected < N) registers[selected] = v;
        });
}

} // namespace

void Vga::attach_ports() {
    map_register_block(ports_, seq_index, seq_data, s_->seq_selected_, s_->seq_);
    map_register_block(ports_, gc_index, gc_data, s_->gc_selected_, s_->gc_);

    // DAC: an index, then red, green, blue in turn; the index moves on after blue.
    ports_.map(
        dac_write_index, [this] { return s_->dac_write_; },
        [this](uint8_t v) { s_->dac_write_ = v, s_->dac_write_part_ = 0; });
    ports_.map(dac_read_index, nullptr, [this](uint8_t v) { s_->dac_read_ = v, s_->dac_read_part_ = 0; });
    ports_.map(
        dac_data,
        [this] {
            uint8_t v = s_->dac_[s_->dac_read_][size_t(s_->dac_read_part_)];
            if (++s_->dac_read_part_ == 3) s_->dac_read_part_ = 0, ++s_->dac_read_;
            return v;
        },
        [this](uint8_t v) {
            s_->dac_[s_->dac_write_][size_t(s_->dac_write_part_)] = v & 0x3F;
            if (++s_->dac_write_part_ == 3) s_->dac_write_part_ = 0, ++s_->dac_write_;
        });

    ports_.map(
        input_status, [this] { return read_status(); }, nullptr);
}

// Bit 3 is the vertical retrace (bit 0, display disabled, goes with it). A
// program that reads the same value three times in a row is spinning on the
// bit: the clock moves on to the next edge (jumping at instant speed,
// sleeping in real time while the window is kept alive), so a retrace wait
// costs no host time and never misses a short pulse.
uint8_t Vga::read_status() {
    Clock& clock = machine_.clock();
    uint64_t now = clock.now_us();
    bool retrace = in_retrace(now);
    uint8_t value = retrace ? uint8_t(retrace_bit | 0x01) : uint8_t(0);
    s_->same_status_reads_ = value == s_->last_status_ ? s_->same_status_reads_ + 1 : 1;
    if (s_->same_status_reads_ >= 3) {
        uint64_t edge = retrace ? retrace_end(now) : next_retrace_start(now);
        machine_.wait_until_us(edge);
        // A retrace begins a frame of the display: the picture is shown now,
        // at the program's own rate, not at the window's next refresh.
        if (!retrace) machine_.display().refresh(true);
        // The value at the edge, whatever the sleep overshot.
        retrace = !retrace;
        value = retrace ? uint8_t(retrace_bit | 0x01) : uint8_t(0);
        s_->same_status_reads_ = 1;
    }
    s_->last_status_ = value;
    return value;
}

void Vga::load_registers(uint8_t mode) {
    const ModeRegisters* regs = registers_of(mode);
    s_->seq_ = regs->seq;
    s_->gc_ = regs->gc;
}

void Vga::write_window(uint32_t offset, std::span<const uint8_t> bytes) {
    if (offset >= window_bytes) return;
    size_t n = std::min<size_t>(bytes.size(), window_bytes - offset);
    std::copy_n(bytes.begin(), n, s_->memory_.begin() + offset);
}

void Vga::fill_window(uint8_t value) { std::fill_n(s_->memory_.begin(), window_bytes, value); }

// Plane 2 holds the text mode's glyphs: 32 lines a code, the 16 of the 8x16 set.
void Vga::load_font() {
    const uint8_t* font8x16 = vga_font_8x16();
    for (int code = 0; code < 256; ++code)
        for (int line = 0; line < 32; ++line)
            s_->memory_[at(2, uint32_t(code * 32 + line))] =
                line < 16 ? font8x16[size_t(code) * 16 + size_t(line)] : 0;
}

void Vga::set_mode(uint8_t mode, bool clear) {
    if (!registers_of(mode)) return;
    s_->mode_ = mode;
    load_registers(mode);
    if (clear) std::fill(s_->memory_.begin(), s_->memory_.end(), uint8_t(0));

    // The standard palette, as 6-bit DAC values.
    const auto& standard = standard_256_colours();
    for (size_t i = 0; i < s_->dac_.size(); ++i)
        s_->dac_[i] = {uint8_t(standard[i].r >> 2), uint8_t(standard[i].g >> 2), uint8_t(standard[i].b >> 2)};
    s_->dac_write_part_ = s_->dac_read_part_ = 0;

    Display& display = machine_.display();
    bool text = mode == text_mode;
    if (text) {
        load_font();
        if (clear)
            for (uint32_t cell = 0; cell < 0x4000; ++cell) {
                set_text_byte(cell * 2, ' ');
                set_text_byte(cell * 2 + 1, plain_attr);
            }
        s_->cursor_column_ = s_->cursor_row_ = 0;
        s_->cursor_start_ = 14, s_->cursor_end_ = 15;
        s_->cursor_hidden_ = false;
    }
    const char* name = text ? "text80x25" : "320x200x256";
    machine_.trace().line(std::string("mode ") + name);
    // A program on the VGA cannot hear that its screen is missing: rather
    // than run unseen, it ends here (the machine has said why).
    if (!display.set_mode(name, text ? columns * glyph_width : window_width,
                          text ? rows * glyph_height : window_height, text ? 16 : 256))
        machine_.end(1);
    s_->drawn_look_.reset();
    display.set_renderer([this](Picture& picture, bool live) { render(picture, live); });
    machine_.set_has_screen();

    if (text && !s_->console_registered_) set_text_screen(&s_->console_);
    if (!text && s_->console_registered_) set_text_screen(nullptr);
    s_->console_registered_ = text;
    display.refresh(true);
}

// ---- Memory as the CPU reaches it through A0000h-BFFFFh. ----

namespace {

// Where the miscellaneous register's memory map puts the window: the start
// and size inside A0000h-BFFFFh.
struct MemoryMap {
    uint32_t start, length;
};
constexpr std::array<MemoryMap, 4> memory_maps = {{
    {0x00000, 0x20000}, // A0000h, 128 KB
    {0x00000, 0x10000}, // A0000h, 64 KB
    {0x10000, 0x08000}, // B0000h, 32 KB
    {0x18000, 0x08000}, // B8000h, 32 KB
}};

} // namespace

uint8_t Vga::State::Aperture::read(uint32_t offset) {
    const MemoryMap& map = memory_maps[(vga_.s_->gc_[gc_misc] >> 2) & 3];
    if (offset < map.start || offset - map.start >= map.length) return 0xFF;
    uint32_t a = offset - map.start;
    uint8_t memory_mode = vga_.s_->seq_[seq_memory_mode];
    if (memory_mode & chain4) return vga_.s_->memory_[a & 0xFFFF];
    if (!(memory_mode & odd_even_off)) // odd/even: even bytes plane 0, odd plane 1
        return vga_.s_->memory_[at((vga_.s_->gc_[gc_read_map] & 2) | int(a & 1), a >> 1)];
    return vga_.s_->memory_[at(vga_.s_->gc_[gc_read_map] & 3, a)];
}

void Vga::State::Aperture::write(uint32_t offset, uint8_t value) {
    const MemoryMap& map = memory_maps[(vga_.s_->gc_[gc_misc] >> 2) & 3];
    if (offset < map.start || offset - map.start >= map.length) return;
    uint32_t a = offset - map.start;
    uint8_t mask = vga_.s_->seq_[seq_map_mask];
    uint8_t memory_mode = vga_.s_->seq_[seq_memory_mode];
    if (memory_mode & chain4) {
        if (mask & (1u << (a & 3))) vga_.s_->memory_[a & 0xFFFF] = value;
        return;
    }
    if (!(memory_mode & odd_even_off)) {
        for (int plane : {int(a & 1), int(a & 1) + 2})
            if (mask & (1u << plane)) vga_.s_->memory_[at(plane, a >> 1)] = value;
        return;
    }
    for (int plane = 0; plane < 4; ++plane)
        if (mask & (1u << plane)) vga_.s_->memory_[at(plane, a)] = value;
}

// Text memory offset (from B8000h) in odd/even form: characters in plane 0,
// attributes in plane 1.
uint8_t Vga::text_byte(uint32_t offset) const { return s_->memory_[at(int(offset & 1), offset >> 1)]; }
void Vga::set_text_byte(uint32_t offset, uint8_t value) {
    s_->memory_[at(int(offset & 1), offset >> 1)] = value;
}

uint8_t Vga::text_char(int column, int row) const { return text_byte(uint32_t(row * columns + column) * 2); }
uint8_t Vga::text_attr(int column, int row) const {
    return text_byte(uint32_t(row * columns + column) * 2 + 1);
}
uint8_t Vga::glyph_row(uint8_t code, int line) const {
    return s_->memory_[at(2, uint32_t(code) * 32 + uint32_t(line))];
}
uint8_t Vga::plane_byte(int plane, uint16_t offset) const { return s_->memory_[at(plane & 3, offset)]; }

// ---- BIOS video service, interrupt 10h. ----

void Vga::bios_video(Registers& regs) {
    switch (regs.ah()) {
    case 0x00: // set mode; AL bit 7 keeps video memory
        set_mode(regs.al() & 0x7F, !(regs.al() & 0x80));
        break;
    case 0x01: // cursor shape: CH start line (bit 5 hides), CL end line
        s_->cursor_start_ = (regs.cx >> 8) & 0x1F;
        s_->cursor_end_ = regs.cx & 0x1F;
        s_->cursor_hidden_ = (regs.cx >> 8) & 0x20;
        break;
    case 0x02: // cursor position: DH row, DL column
        s_->console_.move_cursor(regs.dx & 0xFF, regs.dx >> 8);
        break;
    case 0x03: // read cursor: DH row, DL column, CX shape
        regs.dx = uint16_t((s_->cursor_row_ << 8) | s_->cursor_column_);
        regs.cx = uint16_t(((s_->cursor_start_ | (s_->cursor_hidden_ ? 0x20 : 0)) << 8) | s_->cursor_end_);
        break;
    case 0x0E: // teletype output of AL
    {
        char c = char(regs.al());
        if (s_->mode_ == text_mode) s_->console_.write(std::string_view(&c, 1));
        break;
    }
    case 0x0F: // current mode: AL mode, AH columns, BH page
        regs.ax = uint16_t(((s_->mode_ == graphics_mode ? 40 : columns) << 8) | s_->mode_);
        regs.bx = regs.bx & 0x00FF;
        break;
    default:
        break;
    }
}

// ---- The attached adapter of a machine. ----

Vga& install_vga(Machine& machine) {
    return machine.device<Vga>([&] { return std::make_unique<Vga>(machine); });
}

Vga& install_vga() { return install_vga(Machine::current()); }

void start_text_screen() {
    Vga& vga = install_vga();
    if (vga.mode() != Vga::text_mode) vga.set_mode(Vga::text_mode);
}

} // namespace pc
