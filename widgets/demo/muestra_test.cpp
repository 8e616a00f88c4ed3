// The sample screen, run headless: the kit's widgets stand at their pixels.
#include "pc/picture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Pixel {
    int x, y;
    int colour;
    const char* what;
};

TEST(Muestra, ShowsTheWidgetsAtTheirPixelsAndEndsOnEsc) {
    testsupport::Scratch dir("muestra_test");
    int status = testsupport::run({.program = SUITE_BIN_DIR "/muestra",
                                   .env = {"VPC_DISPLAY=headless", "VPC_SHOTS=" + dir.path().string(),
                                           "VPC_KEYS=x{shot:muestra}{esc}"}})
                     .status;
    ASSERT_NE(status, -1) << "killed by a signal";
    EXPECT_EQ(status, 0);

    auto shot = pc::Picture::read_png((dir / "muestra.png").string());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 640);
    ASSERT_EQ(shot->height(), 480);
    EXPECT_EQ(shot->palette().size(), 16u);

    const Pixel expected[] = {
        // The window over the whole screen, its title bar blue.
        {0, 0, 7, "window outer edge"},
        {639, 0, 0, "window right edge"},
        {0, 479, 0, "window bottom edge"},
        {1, 1, 15, "window light inner edge"},
        {638, 478, 8, "window dark inner edge"},
        {630, 18, 1, "title bar"},
        {5, 470, 7, "window body"},
        // A raised button: dark edges bottom-right.
        {20, 40, 7, "raised top-left"},
        {20, 70, 0, "raised bottom edge"},
        {200, 40, 0, "raised right edge"},
        {21, 41, 15, "raised light inner"},
        {199, 69, 8, "raised dark inner"},
        {195, 45, 7, "raised fill"},
        // The same shading mirrored when sunken: dark edges top-left.
        {300, 40, 0, "sunken top edge"},
        {220, 55, 0, "sunken left edge"},
        {300, 70, 7, "sunken bottom outer"},
        {400, 55, 7, "sunken right outer"},
        {300, 41, 8, "sunken dark inner"},
        {221, 55, 8, "sunken dark inner left"},
        {300, 69, 15, "sunken light inner"},
        {300, 55, 15, "input box ground"},
        // Icons.
        {20, 96, 4, "icon1 cross"},
        {25, 101, 4, "icon1 centre"},
        {440, 109, 14, "icon10 yellow fill"},
        {445, 99, 0, "icon10 black mark"},
    };
    for (const auto& p : expected) EXPECT_EQ(shot->at(p.x, p.y), p.colour) << p.what;

    // icon8 over icon2 gives the light grey ground back.
    for (int y = 96; y <= 106; ++y)
        for (int x = 345; x <= 355; ++x) ASSERT_EQ(shot->at(x, y), 7) << x << "," << y;

    // Every font draws its letters in its place: font 0 across the top, the
    // three stroked fonts in columns below.
    auto inked = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += shot->at(x, y) != 7;
        return n;
    };
    EXPECT_GT(inked(20, 135, 620, 270), 3000) << "font 0";
    for (int f = 0; f < 3; ++f)
        EXPECT_GT(inked(20 + f * 205, 280, 220 + f * 205, 470), 500) << "stroked font " << f;
}

} // namespace
