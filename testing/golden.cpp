// Golden pictures: the comparison, the regeneration and the pictures left
// behind when they differ.
#include "golden.h"
#include "testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Where a failed comparison leaves its pictures, NAME.actual.png and
// NAME.diff.png, NAME the golden's file name without its folder or ending.
fs::path failure_path(const std::string& golden, const char* kind) {
    fs::path dir = SUITE_GOLDEN_FAILURES;
    fs::create_directories(dir);
    return dir / (fs::path(golden).stem().string() + "." + kind + ".png");
}

// The golden dimmed to greys, with the differing pixels red.
pc::Picture difference(const pc::Picture& golden, const pc::Picture& actual) {
    pc::Picture d(golden.width(), golden.height(), 3);
    d.palette() = {{0, 0, 0}, {64, 64, 64}, {255, 0, 0}};
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x)
            d.set(x, y, golden.at(x, y) != actual.at(x, y) ? 2 : golden.at(x, y) ? 1 : 0);
    return d;
}

// Whether this run writes the changed goldens instead of checking them.
bool regenerating_goldens() {
    const char* v = std::getenv("SUITE_REGENERATE_GOLDENS");
    return v && std::string(v) == "1";
}

} // namespace

::testing::AssertionResult matches_golden(const pc::Picture& actual, const std::string& golden) {
    if (regenerating_goldens()) {
        // A golden that still holds the picture stays as it is, so that only
        // the pictures a change touched differ in the repository (the PNG
        // bytes of an unchanged picture may differ from one encoder to the next).
        if (auto kept = pc::Picture::read_png(golden);
            kept && kept->width() == actual.width() && kept->height() == actual.height() &&
            kept->pixels() == actual.pixels() && kept->palette() == actual.palette())
            return ::testing::AssertionSuccess();
        fs::create_directories(fs::path(golden).parent_path());
        if (!actual.write_png(golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    auto expected = pc::Picture::read_png(golden);
    if (!expected) {
        return ::testing::AssertionFailure() << "no golden picture " << golden << " (make goldens writes it)";
    }
    std::string why;
    long differing = 0;
    int first_x = -1, first_y = -1;
    if (expected->width() != actual.width() || expected->height() != actual.height()) {
        why = "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", golden " +
              std::to_string(expected->width()) + "x" + std::to_string(expected->height());
    } else {
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                if (actual.at(x, y) != expected->at(x, y) && differing++ == 0) first_x = x, first_y = y;
        if (differing)
            why = std::to_string(differing) + " pixels differ, the first at " + std::to_string(first_x) +
                  "," + std::to_string(first_y) + " (" + std::to_string(actual.at(first_x, first_y)) +
                  ", golden " + std::to_string(expected->at(first_x, first_y)) + ")";
        else if (actual.palette() != expected->palette())
            why = "the palette differs";
    }
    if (why.empty()) return ::testing::AssertionSuccess();

    fs::path actual_png = failure_path(golden, "actual");
    actual.write_png(actual_png.string());
    auto failure = ::testing::AssertionFailure() << fs::path(golden).filename().string() << ": " << why
                                                 << "; the picture is in " << actual_png.string();
    if (differing) {
        fs::path diff_png = failure_path(golden, "diff");
        difference(*expected, actual).write_png(diff_png.string());
        failure << ", the difference in " << diff_png.string();
    }
    return failure;
}

namespace {

// A PNG a program wrote (a key script's {shot:NAME}) against its golden.
::testing::AssertionResult png_matches_golden(const std::string& png, const std::string& golden) {
    auto actual = pc::Picture::read_png(png);
    if (!actual) return ::testing::AssertionFailure() << "the program wrote no picture " << png;
    return matches_golden(*actual, golden);
}

} // namespace

int expect_screens(const Screens& screens) {
    Scratch shots("golden");
    std::vector<std::string> env = {"VPC_DISPLAY=headless", "VPC_SPEED=instant",
                                    "VPC_SHOTS=" + shots.path().string(), "VPC_KEYS=" + screens.keys,
                                    "VPC_CLOCK=1995-03-14T10:20:30"};
    env.insert(env.end(), screens.env.begin(), screens.env.end());
    Result r = run({screens.program, {}, env});

    std::vector<std::string> names;
    static const std::regex shot(R"(\{shot:([^}]+)\})");
    for (std::sregex_iterator it(screens.keys.begin(), screens.keys.end(), shot), end; it != end; ++it)
        names.push_back((*it)[1]);
    if (r.status == 3) names.push_back("exit");
    for (const auto& name : names)
        EXPECT_TRUE(png_matches_golden((shots.path() / (name + ".png")).string(),
                                       (fs::path(screens.golden_dir) / (name + ".png")).string()))
            << "status " << r.status << "\n"
            << r.out << r.err;
    if (!screens.ends_on.empty()) {
        const fs::path dir = screens.golden_dir;
        auto last = pc::Picture::read_png((dir / (screens.ends_on + ".png")).string());
        auto exit = pc::Picture::read_png((dir / "exit.png").string());
        EXPECT_TRUE(last && exit) << "no golden " << screens.ends_on << ".png or exit.png in " << dir;
        if (last && exit) {
            EXPECT_EQ(exit->pixels(), last->pixels()) << "exit.png is not the last screen";
        }
    }
    return r.status;
}

} // namespace testsupport
