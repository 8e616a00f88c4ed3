// Pictures, snapshots and the display's modes.
#include "pc/display.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Picture, PngRoundTripKeepsIndicesAndPalette) {
    Picture p(5, 3, 16);
    p.palette() = standard_16_colours();
    p.set(0, 0, 15);
    p.set(4, 2, 9);
    testsupport::Scratch dir("picture_test");
    auto path = (dir / "picture.png").string();
    ASSERT_TRUE(p.write_png(path));
    auto back = Picture::read_png(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->pixels(), p.pixels());
    EXPECT_EQ(back->palette(), p.palette());
}

TEST(Display, ModesAndRenderer) {
    Display d(make_headless_backend(), "test");
    EXPECT_FALSE(d.has_mode());
    ASSERT_TRUE(d.set_mode("320x200x256", 320, 200, 256));
    EXPECT_EQ(d.mode(), "320x200x256");
    EXPECT_EQ(d.picture().palette().size(), 256u);
    d.set_renderer([](Picture& p, bool live) { p.set(1, 1, live ? 43 : 42); });
    EXPECT_EQ(d.rendered().at(1, 1), 42);
    EXPECT_EQ(d.rendered(true).at(1, 1), 43);
    d.clear_mode();
    EXPECT_FALSE(d.has_mode());
    EXPECT_FALSE(d.snapshot("/nonexistent/x.png"));
}

TEST(Display, WindowWithoutADisplayFailsCleanly) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Display d(make_window_backend(), "test");
    EXPECT_FALSE(d.set_mode("640x480x16", 640, 480, 16));
    EXPECT_FALSE(d.has_mode());
}

} // namespace
} // namespace pc
