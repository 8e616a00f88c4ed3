// pindor run headless through key scripts: where the arrow shows, what Enter
// reports after hiding, without a mouse driver, and Alt+F1 as a hide key.
#include "pc/picture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test plays a key script through a pindor process of its own, then judges what it left
// behind: exit status, text output and snapshots. The status starts at -1 so that a run never
// filled in cannot pass for a success.
struct PindorRun {
    int status = -1;
    std::string out;
    std::filesystem::path shots;
};

// Runs pindor with a key script; the other settings as ctest gives them.
PindorRun run_pindor(const std::string& keys, bool mouse = true) {
    PindorRun run;
    // The folder is named after the running test, so this works only inside a test body:
    // current_test_info() is null elsewhere.
    run.shots = std::filesystem::path(::testing::TempDir()) /
                ("pindor_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The six report cases share one folder; emptying it first keeps an old snapshot from standing
    // in for one the new run failed to write.
    std::filesystem::remove_all(run.shots);
    std::filesystem::create_directories(run.shots);
    testsupport::Result result =
        testsupport::run({.program = SUITE_BIN_DIR "/pindor",
                          .env = {"VPC_DISPLAY=headless", "VPC_SPEED=instant", "VPC_KEYS=" + keys,
                                  "VPC_SHOTS=" + run.shots.string(), mouse ? "VPC_MOUSE" : "VPC_MOUSE=0"}});
    run.status = result.status;
    run.out = result.out;
    return run;
}

// A missing snapshot fails the test here but does not stop it; the caller gets an empty picture
// and must check its size before comparing dots.
pc::Picture shot(const PindorRun& run, const std::string& name) {
    auto picture = pc::Picture::read_png((run.shots / (name + ".png")).string());
    EXPECT_TRUE(picture) << name << ".png";
    return picture ? *picture : pc::Picture{};
}

// X light grey (the text's foreground), o black (its background), . the text.
const char* const arrow[16] = {
    "ooo.....", "oXo.....", "oXo.....", "oXXo....", "oXXo....", "oXXXo...", "oXXXo...", "oXXXXo..",
    "oXXXXo..", "oXXXXXX.", "oXXXXXX.", "oXooXoo.", "...oXoo.", "....oXo.", "....oXo.", "....ooo.",
};

TEST(Pindor, ArrowStandsAtTheMouseOverTheText) {
    PindorRun run = run_pindor("{mouse:100,50}{wait:300}{shot:shown}h{shot:hidden}{esc}");
    ASSERT_EQ(run.status, 0);
    pc::Picture shown = shot(run, "shown"), hidden = shot(run, "hidden");
    ASSERT_EQ(shown.width(), 640);
    ASSERT_EQ(shown.height(), 400);
    // The hidden picture is the text alone; the shown one is it with the
    // arrow from dot (101, 50) on, and nothing else changed.
    pc::Picture want = hidden;
    // Row i, column c lands on dot (101 + c, 50 + i): the X at arrow[1][1] sets (102, 51) to 7,
    // while '.' keeps the hidden picture's dot.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 8; ++c)
            if (arrow[i][c] != '.') want.set(101 + c, 50 + i, arrow[i][c] == 'X' ? 7 : 0);
    // Counting gives one failure with a total instead of up to 256000 messages.
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) differing += shown.at(x, y) != want.at(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(shown.pixels(), hidden.pixels());
}

struct ReportCase {
    const char* what;
    std::string keys;
    bool mouse;
    const char* report;
};

// Cells count from zero and are 8 by 16 dots: 300/8 = 37 and 200/16 = 12, while (100, 50) gives 12
// and 3.
const ReportCase report_cases[] = {
    {"the pointer's cell", "{mouse:300,200}{wait:300}{enter}{esc}", true, "cursor is at <0037,0012>"},
    {"h then Enter: where it was hidden", "{mouse:100,50}{wait:300}h{mouse:300,200}{wait:300}{enter}{esc}",
     true, "cursor is at <0012,0003>"},
    {"Alt+F1 hides like h", "{mouse:100,50}{wait:300}{alt-f1}{mouse:300,200}{wait:300}{enter}{esc}", true,
     "cursor is at <0012,0003>"},
    {"upper-case H does nothing", "{mouse:100,50}{wait:300}H{mouse:300,200}{wait:300}{enter}{esc}", true,
     "cursor is at <0037,0012>"},
    {"r after h follows the mouse again", "{mouse:100,50}{wait:300}hr{mouse:300,200}{wait:300}{enter}{esc}",
     true, "cursor is at <0037,0012>"},
    {"no mouse driver", "{mouse:300,200}{wait:300}{enter}{esc}", false, "cursor is at <0000,0000>"},
};

TEST(Pindor, EnterReportsTheCell) {
    for (const auto& c : report_cases) {
        SCOPED_TRACE(c.what);
        PindorRun run = run_pindor(c.keys, c.mouse);
        EXPECT_EQ(run.status, 0);
        // The report follows the whole screen fill in the output, so a failure prints just the
        // last 200 bytes.
        EXPECT_NE(run.out.find(c.report), std::string::npos)
            << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0);
    }
}

TEST(Pindor, FillsTheScreenThenShowsTheHelpLine) {
    PindorRun run = run_pindor("{esc}");
    ASSERT_EQ(run.status, 0);
    size_t fill = run.out.find(" !\"#$%&'()*+,-./0123456789:;<=>?@ABC");
    size_t help = run.out.find("\nh : hide , r : reveal , ESC : exit , ENTER : coords");
    // Both must be found before the comparison: a missing help line is npos, the largest size_t,
    // and would pass it.
    ASSERT_NE(fill, std::string::npos);
    ASSERT_NE(help, std::string::npos);
    EXPECT_LT(fill, help);
}

} // namespace
