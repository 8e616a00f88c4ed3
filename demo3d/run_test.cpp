// kobran4 run headless through key scripts: its text on standard output, the
// keys that end the parts, and the first frame of every part checked pixel by
// pixel against pictures worked out here from the cube's geometry.
#include "pc/picture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// kobran4 run in `dir`, leaving its snapshots and its trace there.
testsupport::Result run_kobran4(const std::string& keys, const fs::path& dir) {
    return testsupport::run({.program = SUITE_BIN_DIR "/kobran4",
                             .env = {"VPC_DISPLAY=headless", "VPC_SPEED=instant", "VPC_SHOTS=.",
                                     "VPC_TRACE=trace", "VPC_KEYS=" + keys},
                             .dir = dir});
}

const std::string intro_text =
    "      ****************************************************************\n"
    "      *                                                              *\n"
    "      *                    3D BASIC OBJECT ENGINE                    *\n"
    "      *                     by the dalvent team                      *\n"
    "      *                                                              *\n"
    "      ****************************************************************\n"
    "\n"
    "\n"
    "      Hiya! \n"
    "      Welcome to number 4 of the Moranthe programming tips, in protected mode!\n"
    "      This one is on 3D objects - showing you how to shade those nice\n"
    "      3d objects you have been making since the last tut :)\n"
    "      This small demo contains five small parts.\n"
    "\n"
    "         1) Bad Z-shading\n"
    "         2) Nice Flat shading according to lightsource\n"
    "         3) Gouraud shaded cube according to lightsource..\n"
    "         4) Texturemapped Cube - I will just use the entire phong map as texture\n"
    "         5) Environmentmapping / FakePhong\n"
    "\n"
    "         Hit any key to switch between them....\n"
    "\n"
    "      Hit any key to start.....\n";
const std::string farewell = "Bye bye... CU in another KOBRAN....";

TEST(Kobran4Run, IntroAndFarewellOnStandardOutput) {
    testsupport::Scratch dir("kobran4_text");
    testsupport::Result run = run_kobran4("{shot:intro}abcdef", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, intro_text + farewell);

    EXPECT_EQ(testsupport::read_text(dir / "trace").value_or(""),
              "mode text80x25\nmode 320x200x256\nmode text80x25\nexit 0\n");

    // The intro is on the text screen before the key wait: its box on the
    // first line. Line 18 fills all 80 columns, so the cursor wraps before its
    // line end and the intro takes 24 rows; the last one stays blank.
    auto shot = pc::Picture::read_png((dir / "intro.png").string());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 640);
    ASSERT_EQ(shot->height(), 400);
    auto lit = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += shot->at(x, y) != 0;
        return n;
    };
    EXPECT_EQ(lit(0, 48, 0, 16), 0);     // six spaces
    EXPECT_GT(lit(48, 560, 0, 16), 500); // 64 asterisks
    EXPECT_GT(lit(0, 640, 23 * 16, 24 * 16), 0);
    EXPECT_EQ(lit(0, 640, 24 * 16, 400), 0);
}

// Every key ends the part it comes in; an extended key is two keys.
TEST(Kobran4Run, EachKeyCodeEndsOnePart) {
    struct Case {
        const char* keys;
        int status; // 3: the script ran out while a part was still running
    };
    for (const Case& c : {Case{"abcdef", 0}, Case{"a{f1}cde", 0}, Case{"abcde", 3}}) {
        testsupport::Scratch dir("kobran4_keys");
        EXPECT_EQ(run_kobran4(c.keys, dir.path()).status, c.status) << c.keys;
    }
}

// ---- The first frames, worked out from the geometry at angles (0, 0, 0). ----
//
// A part that runs 360 frames brings the angles (stepping 1, 3, 1 degrees a
// frame) back to (0, 0, 0), so every part starts on the same view: only the
// front face, its corners at (97, 37), (222, 37), (222, 162), (97, 162), seen
// straight on. The script waits 5121 ms of program time after each first
// frame: the key then arrives at the 360th frame (359 frames of 1/70 s).

constexpr int left = 97, right = 222, top = 37, bottom = 162;

// The phong map's texel in row v, column u.
int phong(int v, int u) {
    const double k = 0.01227189613067115;
    return 1 + int(63.0 * (std::sin(v * k) * std::sin(u * k)));
}

using Expected = std::function<int(int x, int y)>; // inside the face

struct Frame {
    const char* name;
    Expected inside;
    std::function<pc::Rgb(int)> ramp; // 6-bit DAC entry of index 0-63
};

uint8_t eight_bit(int v) { return uint8_t((v << 2) | (v >> 4)); }

TEST(Kobran4Run, FirstFrameOfEveryPart) {
    testsupport::Scratch dir("kobran4_frames");
    const std::string wait = "{wait:5121}";
    testsupport::Result run = run_kobran4("a{shot:part1}" + wait + "b{shot:part2}" + wait + "c{shot:part3}" +
                                              wait + "d{shot:part4}" + wait + "e{shot:part5}f",
                                          dir.path());
    EXPECT_EQ(run.status, 0);

    auto grey = [](int i) { return pc::Rgb{uint8_t(i), uint8_t(i), uint8_t(i)}; };
    auto purple = [](int i) { return pc::Rgb{uint8_t(i), 0, uint8_t(i)}; };
    auto texture = [](int i) {
        return i == 0 ? pc::Rgb{} : pc::Rgb{uint8_t(i), uint8_t(5 * i / 7 + 10), uint8_t(5 * i / 8 + 20)};
    };
    // Texture steps across the 125-pixel face: 255 * 256 / 125 = 522 (0 -> 255),
    // and -146 * 256 / 125 = -299 (201 -> 55), both cut toward zero.
    const Frame frames[] = {
        {"part1", [](int, int) { return 20; }, grey},   // mean depth -50
        {"part2", [](int, int) { return 30; }, grey},   // normal (0, 0, 256) toward the light
        {"part3", [](int, int) { return 36; }, purple}, // 63 * 0.57735 at every corner
        {"part4", [](int x, int y) { return phong((522 * (y - top)) >> 8, (522 * (x - left)) >> 8); },
         texture},
        {"part5",
         [](int x, int y) {
             return phong((201 * 256 - 299 * (y - top)) >> 8, (201 * 256 - 299 * (x - left)) >> 8);
         },
         texture},
    };
    for (const Frame& f : frames) {
        auto shot = pc::Picture::read_png((dir / (std::string(f.name) + ".png")).string());
        ASSERT_TRUE(shot) << f.name;
        ASSERT_EQ(shot->width(), 320);
        ASSERT_EQ(shot->height(), 200);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool in_face = x >= left && x <= right && y >= top && y <= bottom;
                int expected = in_face ? f.inside(x, y) : 0;
                if (shot->at(x, y) != expected && wrong++ < 5)
                    ADD_FAILURE() << f.name << " (" << x << ", " << y << "): " << int(shot->at(x, y))
                                  << " expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << f.name;
        for (int i = 0; i < 64; ++i) {
            pc::Rgb dac = f.ramp(i);
            EXPECT_EQ(shot->palette()[size_t(i)],
                      (pc::Rgb{eight_bit(dac.r), eight_bit(dac.g), eight_bit(dac.b)}))
                << f.name << " entry " << i;
        }
    }
}

} // namespace
