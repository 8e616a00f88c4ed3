// The graphics library's pixel rules, checked on the headless machine's
// picture: modes, lines, viewport clipping, bars, flood fill, arcs and the
// placing of text.
#include "pc/graphics.h"

#include "headless.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace pc;
using Pixels = std::set<std::pair<int, int>>;

// A headless machine of the test's own, serving the graphics library for the
// test's lifetime: no test sees what another one left behind.
Settings headless(std::string trace_path = {}) {
    Settings s = testsupport::headless_settings();
    s.trace_path = std::move(trace_path);
    return s;
}

class OwnMachine : public ::testing::Test {
protected:
    explicit OwnMachine(Settings settings = headless()) : machine_(std::move(settings)), use_(machine_) {}
    Machine machine_;
    Machine::Use use_;
};

Picture& screen() { return Machine::current().display().picture(); }

void start_16_colours() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "c:\\tc\\bgi");
    ASSERT_EQ(graphresult(), grOk);
}

// A black screen in 16 colours with the state initgraph leaves.
class Raster : public OwnMachine {
protected:
    void SetUp() override { start_16_colours(); }

    // Every pixel that is not black, in absolute coordinates.
    static Pixels drawn() {
        Pixels set;
        for (int y = 0; y < screen().height(); ++y)
            for (int x = 0; x < screen().width(); ++x)
                if (screen().at(x, y)) set.insert({x, y});
        return set;
    }
};

Pixels row_span(int y, int x1, int x2) {
    Pixels p;
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
    return p;
}

Pixels block(int x1, int y1, int x2, int y2) {
    Pixels p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p.insert({x, y});
    return p;
}

const std::string trace_path = (testsupport::process_folder("graphics_test") / "trace.txt").string();

class Modes : public OwnMachine {
protected:
    Modes() : OwnMachine(headless(trace_path)) {}
    ~Modes() override { std::remove(trace_path.c_str()); }
};

TEST_F(Modes, DetectGives16ColoursAndTheUserDriverGives256) {
    start_16_colours();
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(Machine::current().display().mode(), "640x480x16");
    EXPECT_EQ(screen().palette(), standard_16_colours());
    EXPECT_TRUE(Machine::current().has_screen());
    putpixel(1, 1, 16); // wraps to black
    putpixel(2, 1, 17);
    EXPECT_EQ(getpixel(1, 1), 0u);
    EXPECT_EQ(getpixel(2, 1), 1u);

    // A user driver whose hardware is missing leaves detection alone; "SVGA256"
    // answering mode 2 gives 256 colours; anything else it answers is refused.
    static int answer = -1;
    int number = installuserdriver("SVGA256", [] { return answer; });
    EXPECT_GT(number, 0);
    struct Case {
        int answer, result;
        const char* mode;
        int driver, mode_number;
    };
    const Case cases[] = {{-1, grOk, "640x480x16", 9, 2},
                          {3, grInvalidMode, nullptr, DETECT, 0},
                          {2, grOk, "640x480x256", number, 2}};
    for (const auto& c : cases) {
        answer = c.answer;
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "c:\\tc\\bgi");
        EXPECT_EQ(graphresult(), c.result) << c.answer;
        EXPECT_EQ(graphresult(), grOk) << "graphresult clears the error";
        EXPECT_EQ(driver, c.driver) << c.answer;
        EXPECT_EQ(mode, c.mode_number) << c.answer;
        if (c.mode) {
            EXPECT_EQ(Machine::current().display().mode(), c.mode);
        }
    }
    EXPECT_EQ(screen().palette(), standard_256_colours());
    putpixel(1, 1, 16);
    EXPECT_EQ(getpixel(1, 1), 16u) << "16 is a colour of its own in 256 colours";
    EXPECT_EQ(getmaxx(), 639);

    std::string trace = testsupport::read_text(trace_path).value_or("");
    EXPECT_NE(trace.find("mode 640x480x16\n"), std::string::npos);
    EXPECT_NE(trace.find("mode 640x480x256\n"), std::string::npos);

    closegraph();
    EXPECT_FALSE(Machine::current().display().has_mode());
    answer = -1;
}

TEST_F(Modes, ErrorsHaveTheirOwnTexts) {
    const int codes[] = {grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver,
                         grInvalidMode, grError,       grInvalidFont};
    std::set<std::string> texts;
    for (int code : codes) texts.insert(grapherrormsg(code));
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_STREQ(grapherrormsg(grOk), "No error");
    EXPECT_STRNE(grapherrormsg(-99), "");
}

// Without any display a window cannot open: the program ends there with one
// line saying so, rather than each program reporting it in its own words.
// Runs in a fresh process, whose environment it may change.
void start_without_display() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Settings window;
    Machine machine(window);
    Machine::Use use(machine);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "c:\\tc\\bgi");
    std::_Exit(0); // not reached
}

TEST_F(Modes, NoWindowEndsTheProgramWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_without_display(), ::testing::ExitedWithCode(1),
                "no display found \\(VPC_DISPLAY=headless runs without one\\)");
}

TEST_F(Raster, LinesFollowStyleAndThickness) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2, style, thickness;
        Pixels expected;
    };
    const Case cases[] = {
        {"ends included", 2, 2, 6, 2, SOLID_LINE, 1, row_span(2, 2, 6)},
        {"drawn backwards", 6, 2, 2, 2, SOLID_LINE, 1, row_span(2, 2, 6)},
        {"one point", 3, 3, 3, 3, SOLID_LINE, 1, {{3, 3}}},
        {"diagonal", 0, 0, 3, 3, SOLID_LINE, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"steep", 0, 0, 1, 3, SOLID_LINE, 1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"dotted: two on, two off",
         0,
         0,
         9,
         0,
         DOTTED_LINE,
         1,
         {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
        {"thick across a flat line", 2, 5, 4, 5, SOLID_LINE, 3, block(2, 4, 4, 6)},
        {"thick across a steep line", 5, 2, 5, 4, SOLID_LINE, 3, block(4, 2, 6, 4)},
        {"upwards", 3, 6, 3, 2, SOLID_LINE, 1, block(3, 2, 3, 6)},
        {"a thick point widens up and down", 3, 3, 3, 3, SOLID_LINE, 3, block(3, 2, 3, 4)},
        {"thick flat line clipped at the top", 2, 0, 4, 0, SOLID_LINE, 3, block(2, 0, 4, 1)},
        {"dashed upwards: the pattern starts at the first end",
         0,
         9,
         0,
         0,
         DOTTED_LINE,
         1,
         {{0, 9}, {0, 8}, {0, 5}, {0, 4}, {0, 1}, {0, 0}}},
        {"dotted backwards along a row",
         9,
         0,
         0,
         0,
         DOTTED_LINE,
         1,
         {{9, 0}, {8, 0}, {5, 0}, {4, 0}, {1, 0}, {0, 0}}},
        {"dotted and thick: each dot three rows high",
         2,
         5,
         6,
         5,
         DOTTED_LINE,
         3,
         {{2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}, {6, 4}, {6, 5}, {6, 6}}},
        {"dotted and thick down a column, clipped at the left",
         0,
         1,
         0,
         5,
         DOTTED_LINE,
         3,
         {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 5}, {1, 5}}},
        {"thickness 0 is visible", 2, 2, 6, 2, SOLID_LINE, 0, row_span(2, 2, 6)},
        {"thickness 2 is visible", 2, 2, 6, 2, SOLID_LINE, 2, row_span(2, 2, 6)},
    };
    for (const auto& c : cases) {
        cleardevice();
        setlinestyle(c.style, 0, c.thickness);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(), c.expected) << c.what;
    }
}

// The line worked out apart from the drawing code: at every step k of the n
// steps along the longer axis, the shorter axis's exact offset k*m/n rounded
// to the nearest pixel, a tie of half a pixel going on towards the end point.
Pixels reference_line(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int n = std::max(std::abs(dx), std::abs(dy)), m = std::min(std::abs(dx), std::abs(dy));
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    Pixels p{{x1, y1}};
    for (int k = 1; k <= n; ++k) {
        int offset = (2 * k * m + n) / (2 * n); // floor(k*m/n + 1/2)
        if (std::abs(dx) >= std::abs(dy))
            p.insert({x1 + sx * k, y1 + sy * offset});
        else
            p.insert({x1 + sx * offset, y1 + sy * k});
    }
    return p;
}

TEST_F(Raster, LinesInEveryOctantAndBothDirectionsAreTheExactLine) {
    // A few written out, ties included: from (10,10) to (14,11) the middle
    // column is half a pixel between rows 10 and 11 and goes to row 11;
    // drawn from (14,11) back, the same tie goes to row 10.
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    const Case cases[] = {
        {10, 10, 14, 11, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 11}}},
        {14, 11, 10, 10, {{14, 11}, {13, 11}, {12, 10}, {11, 10}, {10, 10}}},
        {10, 10, 11, 14, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}},
        {10, 10, 7, 12, {{10, 10}, {9, 11}, {8, 11}, {7, 12}}},
        {10, 10, 13, 8, {{10, 10}, {11, 9}, {12, 9}, {13, 8}}},
        {11, 14, 10, 10, {{11, 14}, {11, 13}, {10, 12}, {10, 11}, {10, 10}}},
        {10, 10, 12, 5, {{10, 10}, {10, 9}, {11, 8}, {11, 7}, {12, 6}, {12, 5}}},
    };
    for (const auto& c : cases) {
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_EQ(reference_line(c.x1, c.y1, c.x2, c.y2), c.expected) << "the reference itself";
    }

    // Every slope up to 24 pixels each way, from a start in the middle of
    // the screen: all eight octants, both directions, every tie.
    const int x0 = 300, y0 = 200;
    for (int dx = -24; dx <= 24; ++dx)
        for (int dy = -24; dy <= 24; ++dy) {
            cleardevice();
            line(x0, y0, x0 + dx, y0 + dy);
            ASSERT_EQ(drawn(), reference_line(x0, y0, x0 + dx, y0 + dy)) << "to +" << dx << ",+" << dy;
        }
}

TEST_F(Raster, AClippedLineKeepsItsPixelsInsideTheViewport) {
    // Cutting the ends to the viewport and drawing from there would move
    // the pixels inside: the visible part must be the whole line's.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-300, 340);
    for (int i = 0; i < 200; ++i) {
        int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
            y2 = coordinate(random);
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        setviewport(100, 100, 139, 129, 1);
        line(x1, y1, x2, y2);
        Pixels expected;
        for (auto [x, y] : reference_line(x1 + 100, y1 + 100, x2 + 100, y2 + 100))
            if (x >= 100 && x <= 139 && y >= 100 && y <= 129) expected.insert({x, y});
        ASSERT_EQ(drawn(), expected) << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST_F(Raster, RectangleIsFourLinesInTheLineStyle) {
    setcolor(4);
    rectangle(10, 10, 13, 12);
    Pixels expected = block(10, 10, 13, 12);
    expected.erase({11, 11}), expected.erase({12, 11});
    EXPECT_EQ(drawn(), expected);
    EXPECT_EQ(getpixel(10, 10), 4u);

    cleardevice();
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(10, 10, 20, 20);
    EXPECT_EQ(getpixel(15, 9), 4u);
    EXPECT_EQ(getpixel(15, 11), 4u);
    EXPECT_EQ(getpixel(15, 12), 0u);
}

TEST_F(Raster, BarFillsItsCornersInclusiveWithoutOutline) {
    setcolor(4); // the drawing colour plays no part
    setfillstyle(SOLID_FILL, 2);
    bar(12, 13, 10, 10); // corners in either order
    EXPECT_EQ(drawn(), block(10, 10, 12, 13));
    for (auto [x, y] : drawn()) EXPECT_EQ(screen().at(x, y), 2) << x << "," << y;

    setfillstyle(EMPTY_FILL, 2); // the empty fill paints the background
    bar(11, 11, 11, 11);
    EXPECT_EQ(getpixel(11, 11), 0u);
}

TEST_F(Raster, ViewportMovesTheOriginAndClipsWhenAsked) {
    struct Case {
        int clip;
        Pixels line;
    };
    const Case cases[] = {{1, row_span(105, 100, 109)}, {0, row_span(105, 95, 120)}};
    for (const auto& c : cases) {
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        setviewport(100, 100, 109, 109, c.clip);
        line(-5, 5, 20, 5);
        EXPECT_EQ(drawn(), c.line) << "clip " << c.clip;
    }

    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    setviewport(100, 100, 109, 109, 1);
    putpixel(0, 0, 3);
    EXPECT_EQ(screen().at(100, 100), 3);
    EXPECT_EQ(getpixel(0, 0), 3u);
    bar(5, 5, 50, 50);
    EXPECT_EQ(drawn().size(), 1u + 25u); // the bar is cut at 109
    circle(5, 5, 20);
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    outtextxy(-30, 0, "WWWWWWWWWWWWWWW");
    for (auto [x, y] : drawn()) EXPECT_TRUE(x >= 100 && x <= 109 && y >= 100 && y <= 109) << x << "," << y;

    setviewport(10, 10, 5, 20, 1); // left past right: refused, nothing changes
    EXPECT_EQ(graphresult(), grError);
    putpixel(1, 1, 5);
    EXPECT_EQ(screen().at(101, 101), 5);
}

// A viewport that reaches past any edge of the screen is refused and the one
// before stays: drawing in it could otherwise land outside the picture.
TEST_F(Raster, ViewportPastTheScreenIsRefused) {
    const int past[][4] = {{-1, 0, 9, 9}, {0, -1, 9, 9}, {0, 0, 640, 9}, {0, 0, 9, 480}};
    for (const auto& v : past) {
        setviewport(100, 100, 109, 109, 1);
        setviewport(v[0], v[1], v[2], v[3], 1);
        EXPECT_EQ(graphresult(), grError) << v[0] << "," << v[1] << "," << v[2] << "," << v[3];
        cleardevice();
        putpixel(0, 0, 5);
        bar(0, 600, 9, 700);
        EXPECT_EQ(drawn(), (Pixels{{100, 100}})) << v[0] << "," << v[1] << "," << v[2] << "," << v[3];
    }
}

// Reference for the flood fill: breadth first, one pixel at a time.
Pixels reference_flood(const Picture& p, int x0, int y0, uint8_t border, int left, int top, int right,
                       int bottom) {
    Pixels seen;
    std::deque<std::pair<int, int>> queue{{x0, y0}};
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        if (x < left || x > right || y < top || y > bottom || p.at(x, y) == border ||
            !seen.insert({x, y}).second)
            continue;
        queue.insert(queue.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return seen;
}

TEST_F(Raster, FloodFillStopsAtTheBorderColour) {
    setcolor(15);
    rectangle(10, 10, 20, 20);
    putpixel(15, 15, 2); // the fill colour already inside does not stop it
    setfillstyle(SOLID_FILL, 2);
    floodfill(12, 12, 15);
    Pixels inside = block(11, 11, 19, 19);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool edge = (x == 10 || x == 20) && y >= 10 && y <= 20;
            edge = edge || ((y == 10 || y == 20) && x >= 10 && x <= 20);
            int expected = edge ? 15 : inside.count({x, y}) ? 2 : 0;
            ASSERT_EQ(getpixel(x, y), unsigned(expected)) << x << "," << y;
        }

    floodfill(10, 10, 15); // a seed on the border fills nothing
    floodfill(-1, 5, 15);  // nor one off the screen
    EXPECT_EQ(getpixel(9, 9), 0u);
}

TEST_F(Raster, FloodFillNeverLeavesTheViewport) {
    for (int clip : {0, 1}) {
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        setviewport(200, 100, 229, 119, clip);
        setfillstyle(SOLID_FILL, 3);
        floodfill(5, 5, 15); // no border anywhere
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        EXPECT_EQ(drawn(), block(200, 100, 229, 119)) << "clip " << clip;
    }
    cleardevice();
    floodfill(320, 240, 15); // the whole screen, to its very edges
    EXPECT_EQ(std::count(screen().pixels().begin(), screen().pixels().end(), 3), 640 * 480);
}

TEST_F(Raster, FloodFillMatchesABreadthFirstFillOnAMaze) {
    // Random walls leave a region full of pockets, overhangs and dead ends
    // that a scanline fill must reach from above and below.
    std::mt19937 random(7);
    for (uint8_t fill : {uint8_t{2}, uint8_t{15}}) { // also filling in the border colour
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                if (random() % 100 < 38) screen().set(x, y, 15);
        screen().set(40, 30, 0);
        const std::vector<uint8_t> before = screen().pixels();
        Pixels expected = reference_flood(screen(), 40, 30, 15, 0, 0, 69, 49);
        setviewport(0, 0, 69, 49, 1);
        setfillstyle(SOLID_FILL, fill);
        floodfill(40, 30, 15);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                uint8_t want = expected.count({x, y}) ? fill : before[size_t(y) * 640 + size_t(x)];
                ASSERT_EQ(screen().at(x, y), want) << x << "," << y;
            }
    }
}

// True when a pixel is set within one pixel of the circle's point at `deg`.
bool near_angle(int cx, int cy, int r, double deg) {
    double a = deg * std::numbers::pi / 180;
    int x = cx + int(std::lround(r * std::cos(a))), y = cy - int(std::lround(r * std::sin(a)));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (screen().at(x + dx, y + dy)) return true;
    return false;
}

TEST_F(Raster, ArcsRunCounterClockwiseFromThreeOClock) {
    struct Case {
        int start, end;
        std::vector<int> drawn, empty;
    };
    const Case cases[] = {
        {0, 90, {0, 45, 90}, {135, 180, 270, 315}},       {90, 180, {90, 135, 180}, {0, 45, 225, 315}},
        {300, 60, {300, 330, 0, 30, 60}, {90, 180, 240}}, // through 0
        {300, 180, {300, 0, 90, 180}, {225, 250}},        // the question mark's
        {120, 180, {120, 150, 180}, {0, 90, 270}},        {0, 360, {0, 90, 180, 270}, {}},
    };
    const int r = 20, cx = 100, cy = 100;
    for (const auto& c : cases) {
        cleardevice();
        arc(cx, cy, c.start, c.end, r);
        for (int deg : c.drawn)
            EXPECT_TRUE(near_angle(cx, cy, r, deg)) << c.start << "-" << c.end << " at " << deg;
        for (int deg : c.empty)
            EXPECT_FALSE(near_angle(cx, cy, r, deg)) << c.start << "-" << c.end << " at " << deg;
        for (auto [x, y] : drawn()) EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 0.75);
    }
}

TEST_F(Raster, CircleIsRoundAndThickWhenAsked) {
    circle(50, 50, 10);
    for (auto p : std::vector<std::pair<int, int>>{{60, 50}, {40, 50}, {50, 40}, {50, 60}})
        EXPECT_EQ(getpixel(p.first, p.second), 15u);
    for (auto [x, y] : drawn()) EXPECT_NEAR(std::hypot(x - 50, y - 50), 10, 0.75);
    size_t thin = drawn().size();

    cleardevice();
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    circle(50, 50, 10);
    EXPECT_GT(drawn().size(), 2 * thin);
    for (auto [x, y] : drawn()) EXPECT_NEAR(std::hypot(x - 50, y - 50), 10, 1.75);
}

// The box of the ink of everything drawn.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
Box ink_box(int width = 640, int height = 480) {
    Box b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (screen().at(x, y) && screen().at(x, y) != 7) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST_F(Raster, TextLiesInItsBoxFromTheTopLeftCorner) {
    const char* sample = "Wg(jÑ¿|"_cp;
    for (int font : {DEFAULT_FONT, SMALL_FONT, SCRIPT_FONT, TRIPLEX_SCR_FONT})
        for (int direction : {HORIZ_DIR, VERT_DIR})
            for (int size : {1, 4, 6, 10}) {
                cleardevice();
                settextstyle(font, direction, size);
                int along = textwidth(sample), across = textheight(sample);
                outtextxy(100, 50, sample);
                Box b = ink_box();
                int w = direction == HORIZ_DIR ? along : across, h = direction == HORIZ_DIR ? across : along;
                std::string what = "font " + std::to_string(font) + " dir " + std::to_string(direction) +
                                   " size " + std::to_string(size);
                ASSERT_GE(b.right, 0) << what;
                EXPECT_GE(b.left, 100) << what;
                EXPECT_GE(b.top, 50) << what;
                EXPECT_LT(b.right, 100 + w) << what;
                EXPECT_LT(b.bottom, 50 + h) << what;
                // The ink starts near the corner, not somewhere inside the box.
                EXPECT_LE(b.left - 100, w / 4) << what;
                EXPECT_LE(b.top - 50, h / 3) << what;
            }
}

TEST_F(Raster, TextSetsTheSamePixelsWhereverItIsDrawnCutToTheViewport) {
    const char* sample = "Año: ¿Wx?"_cp;
    for (int font : {SMALL_FONT, SCRIPT_FONT, TRIPLEX_SCR_FONT})
        for (int direction : {HORIZ_DIR, VERT_DIR}) {
            setviewport(0, 0, getmaxx(), getmaxy(), 1);
            cleardevice();
            settextstyle(font, direction, 5);
            outtextxy(200, 150, sample);
            const Pixels first = drawn();
            // Again from the other corner, partly past the top left of a
            // clipping viewport.
            cleardevice();
            setviewport(20, 30, 60, 70, 1);
            outtextxy(-10, -12, sample);
            Pixels expected;
            for (auto [x, y] : first) {
                int ax = x - 200 + 20 - 10, ay = y - 150 + 30 - 12;
                if (ax >= 20 && ax <= 60 && ay >= 30 && ay <= 70) expected.insert({ax, ay});
            }
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(drawn(), expected) << "font " << font << " dir " << direction;
        }
}

TEST_F(Raster, TextPaintsOnlyItsStrokesAndControlCodesNothing) {
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, 200, 100);
    setcolor(16); // black in 16 colours
    for (int font : {DEFAULT_FONT, SMALL_FONT, SCRIPT_FONT, TRIPLEX_SCR_FONT}) {
        settextstyle(font, HORIZ_DIR, 4);
        outtextxy(0, 0, "\n\r\t\x01");
        EXPECT_EQ(drawn(), block(0, 0, 200, 100)) << "font " << font;
        EXPECT_EQ(textwidth("Hora\n"), textwidth("Hora")) << "font " << font;
        outtextxy(5, 5, "Mm");
        std::set<uint8_t> colours;
        for (int y = 0; y <= 100; ++y)
            for (int x = 0; x <= 200; ++x) colours.insert(screen().at(x, y));
        EXPECT_EQ(colours, (std::set<uint8_t>{0, 7})) << "font " << font;
        bar(0, 0, 200, 100);
    }
}

TEST_F(Raster, SizesGrowEvenly) {
    for (int font : {DEFAULT_FONT, SMALL_FONT, SCRIPT_FONT, TRIPLEX_SCR_FONT}) {
        std::vector<int> widths, heights;
        for (int size = 1; size <= 10; ++size) {
            settextstyle(font, HORIZ_DIR, size);
            widths.push_back(textwidth("Diccionario"));
            heights.push_back(textheight("D"));
        }
        for (size_t i = 1; i < widths.size(); ++i) {
            // NOLINTNEXTLINE(bugprone-integer-division): a tenth of the width in whole pixels
            EXPECT_NEAR(widths[i] - widths[i - 1], widths[0], 1.0 + widths[0] / 10) << "font " << font;
            EXPECT_NEAR(heights[i] - heights[i - 1], (heights[9] - heights[0]) / 9.0, 1.0) << "font " << font;
        }
    }
}

TEST_F(Raster, SmallFontFitsTheScreensThatUseIt) {
    // Size 4 is drawn one character every 6 pixels: no character may reach
    // the next one's first column.
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    for (int code = 33; code < 256; ++code) {
        cleardevice();
        char one[2] = {char(code), 0};
        outtextxy(100, 50, one);
        Box b = ink_box(200, 100);
        if (b.right < 0) continue; // blank glyphs
        EXPECT_GE(b.left, 100) << code;
        EXPECT_LE(b.right, 105) << code;
    }

    // Size 5 holds the video club's title between x 11 and 635.
    const char* title = "Programa Gestión del VideoClub Kiro.                          DALVENT, Software"_cp;
    ASSERT_EQ(std::string(title).size(), 79u);
    cleardevice();
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    outtextxy(11, 5, title);
    EXPECT_LE(11 + textwidth(title), 636);
    EXPECT_LE(ink_box().right, 635);
}

TEST_F(Raster, SmallFontLinesAreErasedWholeByTheBarOfTheirPage) {
    // The client list: lines of size 5 every 15 rows from row 60, and a page
    // erased with a bar from row 60 to row 240 (the top of line 13). Every
    // character, descenders and accents and all, must lie inside it, in any
    // of the 12 lines.
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    std::string all;
    for (int code = 33; code < 256; ++code) all += char(code);
    for (int line = 0; line < 12; ++line)
        for (size_t from = 0; from < all.size(); from += 40) // every character, over each other
            outtextxy(10, 60 + 15 * line, all.substr(from, 40).c_str());
    setfillstyle(SOLID_FILL, 7);
    bar(0, 60, 639, 240);
    EXPECT_EQ(ink_box(640, 480).right, -1) << "ink left outside the erased page";
}

// The two dots of ':' stand in one column, wherever the text before them
// leaves the character to start, at every size the programs use.
TEST_F(Raster, SmallFontColonDotsShareAColumn) {
    for (int size : {3, 4, 5, 6})
        for (const char* before :
             {"", "Código"_cp, "Nombre", "Teléfono"_cp, "Dirección"_cp, "l", "mm", "Wi"}) {
            settextstyle(SMALL_FONT, HORIZ_DIR, size);
            auto ink = [&](const std::string& text) {
                cleardevice();
                outtextxy(100, 50, text.c_str());
                return drawn();
            };
            Pixels prefix = ink(before), colon;
            for (auto p : ink(std::string(before) + ":"))
                if (!prefix.count(p)) colon.insert(p);
            std::set<int> columns;
            for (auto [x, y] : colon) columns.insert(x);
            EXPECT_EQ(columns.size(), 1u) << "size " << size << " after '" << before << "'";
        }
}

// Colour numbers past the mode's colours, or negative, are taken modulo the
// number of colours, for pixels, lines and fills alike.
TEST_F(Raster, ColourNumbersWrapAroundTheModesColours) {
    const int cases[][2] = {{16, 0}, {17, 1}, {31, 15}, {-1, 15}, {-16, 0}, {-17, 15}, {255, 15}, {1000, 8}};
    for (const auto& [colour, ink] : cases) {
        SCOPED_TRACE(colour);
        cleardevice();
        putpixel(0, 0, colour);
        setcolor(colour);
        line(1, 0, 1, 0);
        setfillstyle(SOLID_FILL, colour);
        bar(2, 0, 2, 0);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(getpixel(x, 0), unsigned(ink)) << "x " << x;
    }
}

// A line style or thickness the library has not is refused with grError,
// and the lines drawn after it keep the style set before.
TEST_F(Raster, UnknownLineStyleIsRefusedAndTheOldOneKept) {
    const int refused[][2] = {{2, 1}, {-1, 1}, {SOLID_LINE, 4}, {SOLID_LINE, -1}};
    for (const auto& [style, thickness] : refused) {
        SCOPED_TRACE(std::to_string(style) + "," + std::to_string(thickness));
        setlinestyle(DOTTED_LINE, 0, 1);
        setlinestyle(style, 0, thickness);
        EXPECT_EQ(graphresult(), grError);
        cleardevice();
        line(0, 0, 5, 0);
        EXPECT_EQ(drawn(), (Pixels{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));
    }
}

// Text running past the picture's right and bottom edges, with the
// viewport's clipping off, is cut at the edges: no pixel wraps round to the
// next row or is lost inside, in the bitmap font and the stroked ones alike.
TEST_F(Raster, TextPastThePicturesEdgesIsCutThere) {
    const char* sample = "WWWW";
    for (int font : {DEFAULT_FONT, SMALL_FONT, TRIPLEX_SCR_FONT}) {
        SCOPED_TRACE(font);
        setviewport(0, 0, getmaxx(), getmaxy(), 0);
        settextstyle(font, HORIZ_DIR, 4);
        cleardevice();
        outtextxy(200, 150, sample);
        const Pixels first = drawn();
        cleardevice();
        // The edges cross the middle of a letter, where it has ink.
        const int x = getmaxx() - textwidth(sample) / 2 - textwidth("W") / 2 + 2,
                  y = getmaxy() - textheight(sample) / 2;
        outtextxy(x, y, sample);
        Pixels expected;
        for (auto [px, py] : first) {
            int ax = px - 200 + x, ay = py - 150 + y;
            if (ax <= getmaxx() && ay <= getmaxy()) expected.insert({ax, ay});
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(drawn(), expected);
    }
}

} // namespace
