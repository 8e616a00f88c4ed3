// kobran4: prints its intro, then turns the cube through five demo parts,
// depth, flat, Gouraud, texture and environment shading, each until a key is
// pressed, and says goodbye in text mode.
#include "kobran4.h"

#include "pc/arguments.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/vga.h"

namespace kobran4 {
namespace {

using namespace pc;

constexpr const char* intro[] = {
    "      ****************************************************************",
    "      *                                                              *",
    "      *                    3D BASIC OBJECT ENGINE                    *",
    "      *                     by the dalvent team                      *",
    "      *                                                              *",
    "      ****************************************************************",
    "",
    "",
    "      Hiya! ",
    "      Welcome to number 4 of the Moranthe programming tips, in protected mode!",
    "      This one is on 3D objects - showing you how to shade those nice",
    "      3d objects you have been making since the last tut :)",
    "      This small demo contains five small parts.",
    "",
    "         1) Bad Z-shading",
    "         2) Nice Flat shading according to lightsource",
    "         3) Gouraud shaded cube according to lightsource..",
    "         4) Texturemapped Cube - I will just use the entire phong map as texture",
    "         5) Environmentmapping / FakePhong",
    "",
    "         Hit any key to switch between them....",
    "",
    "      Hit any key to start.....",
};

constexpr const char* farewell = "Bye bye... CU in another KOBRAN....";

// The rotation angles in whole degrees; they run on from part to part.
int32_t ax = 0, ay = 0, az = 0;

// DOS keyboard: input status (0Bh) and read without echo (08h).
bool key_waiting() {
    Registers regs;
    regs.ax = 0x0B00;
    int86(0x21, regs);
    return regs.al() != 0;
}

void take_key() {
    Registers regs;
    regs.ax = 0x0800;
    int86(0x21, regs);
}

void part_zshaded() { draw_zshaded(virtual_screen.data(), -50, 20, 20); }
void part_flat() { draw_flat(virtual_screen.data(), 30); }
void part_gouraud() { draw_gouraud(virtual_screen.data(), 63); }
void part_textured() { draw_textured(phong_map.data(), virtual_screen.data()); }
void part_envmapped() { draw_envmapped(phong_map.data(), virtual_screen.data()); }

// The demo parts in order, with the palette each one loads first (none: the
// previous part's stays).
constexpr struct {
    void (*palette)();
    void (*draw)();
} parts[] = {
    {palette_grey, part_zshaded},     {nullptr, part_flat},      {palette_purple, part_gouraud},
    {palette_texture, part_textured}, {nullptr, part_envmapped},
};

// Frames until a key is waiting, one per retrace; then the key is taken.
void run_part(void (*draw)()) {
    do {
        transform_frame(ax, ay, az);
        clear_buffer(0, virtual_screen.data());
        draw();
        wait_retrace();
        flip_screen(virtual_screen.data(), *vga);
    } while (!key_waiting());
    take_key();
}

int run() {
    install_dos_services();
    vga = &install_vga();

    set_text_mode();
    for (const char* line : intro) pc::printf("%s\n", line);
    take_key();

    make_phong_map(phong_map.data());
    set_mode_13h();
    build_trig_table();
    init_object();
    clear_buffer(0, *vga);
    set_light(0, 0, -100, 0, 0, 0);
    for (const auto& part : parts) {
        if (part.palette) part.palette();
        run_part(part.draw);
    }

    set_text_mode();
    pc::printf("%s", farewell);
    return 0;
}

} // namespace
} // namespace kobran4

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    pc::exit(kobran4::run());
}
