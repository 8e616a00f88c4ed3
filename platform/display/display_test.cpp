// Pictures, snapshots and the display's modes.
#include "pc/display.h"
#include "pc/output.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <tuple>

namespace pc {
namespace {

TEST(Picture, PngRoundTripKeepsIndicesAndPalette) {
    Picture p(5, 3, 16);
    p.palette() = standard_16_colours();
    // Opposite corners: with rows of 5 the second lands at index 2 * 5 + 4 = 14, the last of 15
    // pixels, so a shifted or swapped row would show in the comparison below.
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
    testsupport::Scratch scratch{"display_test"};
    EXPECT_FALSE(d.snapshot((scratch / "missing" / "x.png").string()));
}

// A window that counts what it is sent.
class CountingWindow final : public Backend {
public:
    explicit CountingWindow(int& shown) : shown_(shown) {}
    bool open(const std::string&, int, int) override { return true; }
    void close() override {}
    void show(const Picture&) override { ++shown_; }
    void pump(HostInput&, int) override {}
    bool is_window() const override { return true; }
    void set_title(const std::string&) override {}
    void hide_pointer_over_picture(bool) override {}
    void tone(unsigned) override {}

private:
    int& shown_;
};

TEST(Display, TheWindowIsSentOnlyAPictureThatChanged) {
    int shown = 0;
    Display d(std::make_unique<CountingWindow>(shown), "test");
    ASSERT_TRUE(d.set_mode("640x480x16", 640, 480, 16));
    EXPECT_EQ(shown, 1) << "the first picture of a mode";
    for (int i = 0; i < 3; ++i) d.refresh(true);
    EXPECT_EQ(shown, 1) << "nothing changed";
    d.picture().set(5, 5, 3);
    d.refresh(true);
    EXPECT_EQ(shown, 2) << "a pixel changed";
    d.picture().palette()[3] = Rgb{1, 2, 3};
    d.refresh(true);
    d.refresh(true);
    EXPECT_EQ(shown, 3) << "the palette changed";
    // A renderer that draws the same each time sends nothing new; one whose
    // picture moves on (a cursor that blinks) is sent each time it does.
    int phase = 0;
    d.set_renderer([&](Picture& p, bool) { p.set(0, 0, uint8_t(phase / 2 + 1)); });
    for (phase = 0; phase < 6; ++phase) d.refresh(true);
    EXPECT_EQ(shown, 6) << "three phases, each sent once";
    // A new mode of the same size is a new picture, sent even when it looks
    // like the last.
    d.set_renderer(nullptr);
    ASSERT_TRUE(d.set_mode("640x480x16", 640, 480, 16));
    EXPECT_EQ(shown, 7);
}

TEST(Display, WindowWithoutADisplayFailsCleanly) {
    // Without these two variables neither X11 nor Wayland is told of a display to connect to. They
    // stay unset for later tests in the same process.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Display d(make_window_backend(), "test");
    EXPECT_FALSE(d.set_mode("640x480x16", 640, 480, 16));
    EXPECT_FALSE(d.has_mode());
}

} // namespace
} // namespace pc

namespace pc {
namespace {

TEST(Placement, FourThreeCentredInEachScaling) {
    struct Case {
        Scaling scaling;
        int out_w, out_h, pic_w, pic_h;
        Placement expected;
    };
    // In the first row the height limits: min(768, 1366 * 3 / 4 = 1024) gives 768, the width is
    // 768 * 4 / 3 = 1024, x is (1366 - 1024) / 2 = 171, and 1024 / 640 rounds up to 2. In the
    // last, 600 / 640 is 0, so integer scaling falls back to the 4:3 fit, 600 x 450.
    const Case cases[] = {
        // Full screen on a laptop: the whole height, each pixel doubled, then
        // brought down smoothly to 1.6 times.
        {Scaling::sharp, 1366, 768, 640, 480, {171, 0, 1024, 768, 2, 2, true}},
        // Mode 13h and the 400-line text mode: whole factors per axis.
        {Scaling::sharp, 1920, 1080, 320, 200, {240, 0, 1440, 1080, 5, 6, true}},
        {Scaling::sharp, 1920, 1080, 720, 400, {240, 0, 1440, 1080, 2, 3, true}},
        // An exact multiple needs no smoothing of its own.
        {Scaling::sharp, 1280, 960, 640, 480, {0, 0, 1280, 960, 2, 2, true}},
        // A window smaller than the picture.
        {Scaling::sharp, 400, 400, 640, 480, {0, 50, 400, 300, 1, 1, true}},
        {Scaling::fit, 1000, 600, 640, 400, {100, 0, 800, 600, 1, 1, true}},
        {Scaling::integer, 1366, 768, 640, 480, {363, 144, 640, 480, 1, 1, false}},
        {Scaling::integer, 1920, 1080, 320, 200, {320, 60, 1280, 960, 1, 1, false}},
        {Scaling::integer, 600, 600, 640, 480, {0, 75, 600, 450, 1, 1, false}},
    };
    for (const auto& c : cases) {
        Placement p = place_picture(c.scaling, c.out_w, c.out_h, c.pic_w, c.pic_h);
        const Placement& e = c.expected;
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + " picture " +
                     std::to_string(c.pic_w) + "x" + std::to_string(c.pic_h));
        EXPECT_EQ(std::tie(p.x, p.y, p.w, p.h), std::tie(e.x, e.y, e.w, e.h));
        EXPECT_EQ(std::tie(p.enlarge_x, p.enlarge_y, p.smooth), std::tie(e.enlarge_x, e.enlarge_y, e.smooth));
    }
}

TEST(WindowSize, StartsAtItsScaleWhereTheRoomHoldsItElseAsLargeAsFits) {
    struct Case {
        int scale, room_w, room_h;
        WindowSize expected;
    };
    const Case cases[] = {
        {0, 1920, 1050, {1280, 960}},                                // room for twice 640x480
        {0, 1366, 743, {640, 480}},                                  // a laptop, under a title bar: once
        {0, 0, 0, {1280, 960}},                                      // no room known: as before, twice
        {1, 1366, 743, {640, 480}},   {3, 1920, 1050, {1400, 1050}}, // too tall: the whole height, 4:3
        {2, 1366, 743, {988, 741}},                                  // title bar and frame on the screen
        {2, 1200, 1000, {1200, 900}},                                // too wide
        {8, 200, 100, {320, 240}},                                   // never below the smallest window
    };
    for (const auto& c : cases)
        EXPECT_EQ(starting_window_size(c.scale, c.room_w, c.room_h), c.expected)
            << "scale " << c.scale << " room " << c.room_w << "x" << c.room_h;
}

} // namespace
} // namespace pc
