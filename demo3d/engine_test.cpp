// kobran4's engine: tables, transforms, fillers, shading modes and the VGA
// routines, checked against hand-worked values.
#include "kobran4.h"

#include "pc/machine.h"
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kobran4 {
namespace {

// The geometry of one frame at the given angles, as the demo computes it.
void frame_at(int32_t ax, int32_t ay, int32_t az) {
    // These calls rebuild the engine's global state. Tests that alter one entry do so after this
    // call, and call it again for each case.
    build_trig_table();
    init_object();
    set_light(0, 0, -100, 0, 0, 0);
    transform_frame(ax, ay, az);
}

std::vector<uint8_t> blank_screen() { return std::vector<uint8_t>(screen_bytes, 0); }

TEST(Kobran4Tables, TrigEntriesScaledBy16384) {
    build_trig_table();
    struct Case {
        int degrees;
        int32_t sine, cosine;
    };
    // Entries are cut, not rounded: 16384 * 0.866025 is 14188.96 and gives 14188. The cosine of 60
    // degrees is expected at 8191, one below the exact 8192.
    for (const Case& c : {Case{0, 0, 16384}, Case{30, 8192, 14188}, Case{60, 14188, 8191}}) {
        EXPECT_EQ(trig_table[size_t(c.degrees)].sine, c.sine) << c.degrees;
        EXPECT_EQ(trig_table[size_t(c.degrees)].cosine, c.cosine) << c.degrees;
    }
    EXPECT_EQ(trig_table[45].sine, trig_table[45].cosine);
    EXPECT_EQ(trig_table[45].sine, 11585);
}

TEST(Kobran4Tables, FaceNormalsPointIntoTheCube) {
    init_object();
    // Faces count from 1, so slot 0 is filler and is not compared. A length of 256 stands for one.
    const std::array<point3, 7> expected = {
        {{0, 0, 0}, {0, 0, 256}, {-256, 0, 0}, {0, 0, -256}, {256, 0, 0}, {0, 256, 0}, {0, -256, 0}}};
    for (size_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(face_normals[k].x, expected[k].x) << k;
        EXPECT_EQ(face_normals[k].y, expected[k].y) << k;
        EXPECT_EQ(face_normals[k].z, expected[k].z) << k;
        // No frame has been transformed yet, so init_object itself must leave the rotated normals
        // equal to the originals.
        EXPECT_EQ(rotated_normals[k].z, expected[k].z) << k;
        EXPECT_EQ(faces[k].colour, int32_t(3 * k));
    }
}

TEST(Kobran4Transforms, ZeroAnglesLeaveAPointAlone) {
    build_trig_table();
    int32_t X, Y, Z;
    rotate_point(0, 0, 0, -50, 37, -12, X, Y, Z);
    EXPECT_EQ(X, -50);
    EXPECT_EQ(Y, 37);
    EXPECT_EQ(Z, -12);
}

TEST(Kobran4Transforms, FrameAtZeroAngles) {
    frame_at(0, 0, 0);
    struct Case {
        int vertex;
        int32_t x, y;
    };
    // From the screen centre (160, 100), vertex 1 lies at -63 and vertex 4 at +62, which is -62.5
    // and 62.5 rounded down. Vertex 8 is deeper, so perspective draws it in to +41.
    for (const Case& c : {Case{1, 97, 37}, Case{4, 222, 162}, Case{8, 201, 141}}) {
        EXPECT_EQ(projected[size_t(c.vertex)].x, c.x) << c.vertex;
        EXPECT_EQ(projected[size_t(c.vertex)].y, c.y) << c.vertex;
    }
    // Depth sums by position after the sort: face 3 (200) first, face 1 (-200) last.
    EXPECT_EQ(draw_order, (std::array<int32_t, 7>{0, 3, 2, 4, 5, 6, 1}));
    EXPECT_EQ(face_depth, (std::array<int32_t, 7>{0, 200, 0, 0, 0, 0, -200}));

    // Seen head-on, the cube shows only face 1: perspective draws the far face smaller, so the
    // four sides slant in behind the front one.
    for (int k = 1; k <= 6; ++k) {
        const auto& c = faces[size_t(k)].corner;
        EXPECT_EQ(face_visible(projected[size_t(c[0])], projected[size_t(c[1])], projected[size_t(c[2])]),
                  k == 1)
            << k;
    }
    // The direction from (0, 0, -100) to the origin, scaled to length 1. Both values are exact in
    // a float, so plain equality works.
    EXPECT_EQ(light.x, 0.0f);
    EXPECT_EQ(light.y, 0.0f);
    EXPECT_EQ(light.z, 1.0f);

    // Vertex normals average the three faces' normals: (85, 85, 85) / 256, unit length.
    vector3 n1 = vertex_normal(1), n2 = vertex_normal(2);
    EXPECT_NEAR(n1.x, 0.57735, 1e-5);
    EXPECT_NEAR(n1.y, 0.57735, 1e-5);
    EXPECT_NEAR(n1.z, 0.57735, 1e-5);
    EXPECT_NEAR(n2.x, -0.57735, 1e-5);
    EXPECT_NEAR(n2.y, 0.57735, 1e-5);
    EXPECT_NEAR(n2.z, 0.57735, 1e-5);
}

TEST(Kobran4Transforms, SortIsStableByDecreasingDepth) {
    // The equal depths of faces 4, 5 and 6 show the stability. draw_order is not set here, so the
    // result must not depend on what an earlier test left in it.
    face_depth = {0, 5, 3, 9, 0, 0, 0};
    sort_faces();
    EXPECT_EQ(draw_order, (std::array<int32_t, 7>{0, 3, 1, 2, 4, 5, 6}));
    EXPECT_EQ(face_depth, (std::array<int32_t, 7>{0, 9, 5, 3, 0, 0, 0}));
}

TEST(Kobran4Transforms, EdgeOnFaceIsNotVisible) {
    // Points on one line give a cross product of 0, which counts as hidden. The next two triangles
    // give +100 and -100, with y running down the screen.
    EXPECT_FALSE(face_visible({10, 10}, {20, 20}, {30, 30}));
    EXPECT_TRUE(face_visible({10, 10}, {20, 10}, {20, 20}));  // clockwise on screen
    EXPECT_FALSE(face_visible({10, 10}, {20, 20}, {20, 10})); // counter-clockwise
}

TEST(Kobran4Fillers, ScanEdgeRecordsTheSameRowsFromEitherEnd) {
    for (bool reversed : {false, true}) {
        // Reset on each pass, or the first direction's rows would hide a failure in the second.
        // The extreme values also mark rows that no edge touched.
        left_edge.fill(32000);
        right_edge.fill(-32000);
        if (reversed)
            scan_edge(13, 24, 10, 20);
        else
            scan_edge(10, 20, 13, 24);
        // x grows by 3/4 a row: 10, 10.75, 11.5, 12.25, 13, each cut to a whole number.
        const int32_t expected[] = {10, 10, 11, 12, 13};
        for (int y = 20; y <= 24; ++y) {
            EXPECT_EQ(left_edge[size_t(y)], expected[y - 20]) << y;
            EXPECT_EQ(right_edge[size_t(y)], expected[y - 20]) << y;
        }
        EXPECT_EQ(left_edge[19], 32000);
        EXPECT_EQ(left_edge[25], 32000);
    }
}

TEST(Kobran4Fillers, SpansCoverBothEndsAndStepTowardZero) {
    auto buf = blank_screen();
    hline(30, 20, 5, 9, buf.data()); // reversed ends fill the same columns
    for (int x = 18; x <= 32; ++x) EXPECT_EQ(buf[5 * 320 + x], (x >= 20 && x <= 30) ? 9 : 0) << x;

    // 0 -> 63 over 100 pixels: step 161, and the last pixel stops at 62.
    gouraud_hline(0, 100, 7, 0, 63, buf.data());
    EXPECT_EQ(buf[7 * 320 + 0], 0);
    EXPECT_EQ(buf[7 * 320 + 50], (50 * 161) >> 8);
    EXPECT_EQ(buf[7 * 320 + 100], 62);
    EXPECT_EQ(buf[7 * 320 + 101], 0);
    // A one-pixel span has no width to divide by; it takes the left colour, 17.
    gouraud_hline(40, 40, 8, 17, 60, buf.data());
    EXPECT_EQ(buf[8 * 320 + 40], 17);
    EXPECT_EQ(buf[8 * 320 + 41], 0);

    // (0, 0) -> (255, 0) over 0..255: step exactly 256, so row 0 of the texture.
    std::vector<uint8_t> texture(texture_bytes);
    // Neighbouring texels differ by 7 and rows by 1, so reading the wrong column or row changes
    // the value.
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint8_t(i * 7 + i / 256);
    texture_hline(0, 255, 9, 0, 0, 255, 0, texture.data(), buf.data());
    for (int x = 0; x <= 255; ++x) EXPECT_EQ(buf[9 * 320 + x], texture[size_t(x)]) << x;
    EXPECT_EQ(buf[9 * 320 + 256], 0);
}

TEST(Kobran4Fillers, PolygonsBeyondTheScreenStayInsideTheBuffer) {
    // A guard band around the screen shows any write outside it.
    std::vector<uint8_t> guarded(screen_bytes + 2 * 4096, 0xEE);
    // The band is just under 13 rows on each side; a stray write further out would go unnoticed.
    uint8_t* buf = guarded.data() + 4096;
    std::fill_n(buf, screen_bytes, 0);
    // All four corners lie off the screen while the shape covers its middle, so every row drawn
    // needs clipping.
    flat_poly(-100, -50, 500, -40, 450, 300, -80, 260, 3, buf);
    gouraud_poly(-100, -50, 500, -40, 450, 300, -80, 260, 1, 60, 30, 9, buf);
    std::vector<uint8_t> texture(texture_bytes, 7);
    texture_poly(-100, -50, 500, -40, 450, 300, -80, 260, 0, 0, 255, 0, 255, 255, 0, 255, texture.data(),
                 buf);
    EXPECT_TRUE(std::all_of(guarded.begin(), guarded.begin() + 4096, [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::all_of(guarded.end() - 4096, guarded.end(), [](uint8_t b) { return b == 0xEE; }));
    // The textured polygon is drawn last and its texture is all 7, so this shows that clipping
    // still leaves the visible part drawn.
    EXPECT_EQ(buf[100 * 320 + 160], 7);
}

TEST(Kobran4Fillers, PhongMapIsASymmetricSpotFrom1To63) {
    make_phong_map(phong_map.data());
    EXPECT_EQ(phong_map[0], 1);
    EXPECT_EQ(phong_map[128 * 256 + 128], 63);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            uint8_t t = phong_map[size_t(i * 256 + j)];
            // ASSERT ends the test at the first bad texel instead of reporting up to 65536 of
            // them.
            ASSERT_EQ(t, phong_map[size_t(j * 256 + i)]) << i << "," << j;
            ASSERT_GE(t, 1);
            ASSERT_LE(t, 63);
        }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(phong_map[size_t(i)], 1) << i; // row 0
}

// The pixel of every corner of face 1 at angles (0, 0, 0).
constexpr std::array<std::array<int, 2>, 4> face1_corners = {{{97, 37}, {222, 37}, {222, 162}, {97, 162}}};

TEST(Kobran4Shading, DepthShadeFollowsTheMeanDepth) {
    struct Case {
        int32_t depth_sum;
        uint8_t colour;
    };
    // The colours fit 20 * (20 - z) / 70, cut, where z is a quarter of the sum: -200 gives z = -50
    // and 20, -120 gives -30 and 14, -1 gives 5.
    for (const Case& c : {Case{-200, 20}, Case{-120, 14}, Case{-1, 5}}) {
        frame_at(0, 0, 0);
        // After the sort, face_depth is indexed by drawing position, not by face number.
        face_depth[6] = c.depth_sum; // face 1 is drawn last
        auto buf = blank_screen();
        draw_zshaded(buf.data(), -50, 20, 20);
        for (auto [x, y] : face1_corners) EXPECT_EQ(buf[size_t(y * 320 + x)], c.colour) << c.depth_sum;
        // Both edges are filled: columns 97 to 222 are 126 pixels, and so are rows 37 to 162. No
        // other face may add to the count.
        EXPECT_EQ(std::count(buf.begin(), buf.end(), c.colour), 126 * 126);
    }
}

TEST(Kobran4Shading, FlatShadeFollowsTheNormal) {
    struct Case {
        point3 normal;
        uint8_t colour;
    };
    // With the light along z, only the normal's z counts: 256 / 256 * 30 is 30, and 181 / 256 * 30
    // is 21.2, cut to 21.
    for (const Case& c : {Case{{0, 0, 256}, 30}, Case{{0, 181, 181}, 21}}) {
        frame_at(0, 0, 0);
        // Set after frame_at, so that the frame's own normal does not replace it.
        rotated_normals[1] = c.normal;
        auto buf = blank_screen();
        draw_flat(buf.data(), 30);
        EXPECT_EQ(buf[100 * 320 + 160], c.colour);
    }
}

TEST(Kobran4Shading, GouraudCornersOfTheFrontFace) {
    frame_at(0, 0, 0);
    auto buf = blank_screen();
    draw_gouraud(buf.data(), 63);
    // Each corner normal has z = 0.57735, and 63 * 0.57735 is 36.4, cut to 36.
    for (auto [x, y] : face1_corners) EXPECT_EQ(buf[size_t(y * 320 + x)], 36);
}

TEST(Kobran4Shading, EnvironmentPairsOfTheFrontFace) {
    // Two textures that give back u and v read the pairs at the corners.
    std::vector<uint8_t> u_map(texture_bytes), v_map(texture_bytes);
    // A texel's index is v * 256 + u, so its low byte gives back u and its high byte v.
    for (size_t i = 0; i < u_map.size(); ++i) u_map[i] = uint8_t(i % 256), v_map[i] = uint8_t(i / 256);
    frame_at(0, 0, 0);
    auto us = blank_screen(), vs = blank_screen();
    draw_envmapped(u_map.data(), us.data());
    draw_envmapped(v_map.data(), vs.data());
    // Each value is 128 plus or minus 73, as 0.57735 * 128 is 73.9, cut before it is added. The
    // normals point inward, so the top left corner reads the high pair.
    const std::array<std::array<int, 2>, 4> pairs = {{{201, 201}, {55, 201}, {55, 55}, {201, 55}}};
    for (size_t c = 0; c < 4; ++c) {
        size_t at = size_t(face1_corners[c][1] * 320 + face1_corners[c][0]);
        EXPECT_EQ(us[at], pairs[c][0]) << c;
        EXPECT_EQ(vs[at], pairs[c][1]) << c;
    }
}

// ---- The display routines, on the process's emulated VGA. ----

struct Kobran4Screen : ::testing::Test {
    pc::Vga& card = pc::install_vga();
    void SetUp() override {
        // The engine's routines reach the card through this global, so it is set before
        // set_mode_13h, which takes no card.
        vga = &card;
        set_mode_13h();
    }
};

TEST_F(Kobran4Screen, PaletteRamps) {
    struct Row {
        uint8_t index, r, g, b;
    };
    palette_texture();
    for (const Row& row :
         {Row{0, 0, 0, 0}, Row{1, 1, 10, 20}, Row{7, 7, 15, 24}, Row{32, 32, 32, 40}, Row{63, 63, 55, 59}})
        EXPECT_EQ(card.dac(row.index), (std::array<uint8_t, 3>{row.r, row.g, row.b})) << int(row.index);
    // Integer division comes before the 10 is added: entry 32 gives 160 / 7 = 22, then 32. Entry 0
    // stays black instead of taking the ramp's 10.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(card.dac(uint8_t(i))[1], i == 0 ? 0 : 5 * i / 7 + 10) << i;

    palette_purple();
    EXPECT_EQ(card.dac(0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(card.dac(63), (std::array<uint8_t, 3>{63, 0, 63}));
    palette_grey();
    EXPECT_EQ(card.dac(40), (std::array<uint8_t, 3>{40, 40, 40}));
    // Entries past 63 keep what the mode switch loaded.
    const pc::Rgb& standard = pc::standard_256_colours()[64];
    // The standard table holds 8-bit colours and the DAC 6-bit ones, hence the shift by 2.
    EXPECT_EQ(card.dac(64)[0], standard.r >> 2);
}

TEST_F(Kobran4Screen, ClearAndCopyStayInsideTheScreen) {
    std::vector<uint8_t> guarded(screen_bytes + 8, 0x11);
    clear_buffer(0x2A, guarded.data());
    EXPECT_EQ(std::count(guarded.begin(), guarded.end(), 0x2A), screen_bytes);
    EXPECT_EQ(guarded[screen_bytes], 0x11);
    // The last pixel of the screen, byte 63999: an offset one too high would land in the guard
    // bytes.
    put_pixel(319, 199, 5, guarded.data());
    EXPECT_EQ(guarded[199 * 320 + 319], 5);

    flip_screen(guarded.data(), card);
    EXPECT_EQ(card.window()[0], 0x2A);
    EXPECT_EQ(card.window()[screen_bytes - 1], 5);
}

TEST_F(Kobran4Screen, RetraceWaitEnteredDuringARetraceWaitsForTheNextOne) {
    pc::Clock& clock = pc::Machine::current().clock();
    uint64_t start = pc::Vga::next_retrace_start(clock.now_us());
    clock.advance_to_us(start + 20);
    // Checks the premise: 20 microseconds after its start, the retrace is still on.
    ASSERT_TRUE(pc::Vga::in_retrace(clock.now_us()));
    wait_retrace();
    // A wait that returned at once would leave the clock at start + 20. The emulated clock makes
    // the exact comparison possible.
    EXPECT_EQ(clock.now_us(), pc::Vga::next_retrace_start(start));
}

} // namespace
} // namespace kobran4
