// The crash harness on a probe whose changes are known exactly: the record
// of a run names every change in order and replays to the files it left, and
// the states a power cut may leave are those the sync rules allow, no fewer
// (what a test must survive) and no more (what it could never meet).
#include "crashtest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using crashtest::Change;
using crashtest::Files;
using K = Change::Kind;

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override {
        if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    }

    crashtest::Recording run(const Files& before, std::vector<std::string> ops) {
        crashtest::lay(scratch.path(), before);
        ops.insert(ops.begin(), {PROBE, scratch.path().string()});
        auto r = crashtest::record(ops, {}, scratch.path());
        EXPECT_EQ(r.run.status, 0) << r.run.output;
        EXPECT_TRUE(r.faithful);
        return r;
    }

    testsupport::Scratch scratch{"crashtest_test"};
};

TEST_F(PowerCut, RecordNamesEachChangeInOrder) {
    auto r = run({{"old", "1"}}, {"create:a:hello", "sync:a", "syncdir", "append:a:!", "rename:a:b",
                                  "unlink:old", "replace:c:new"});
    std::vector<std::string> seen;
    for (const Change& c : r.changes) seen.push_back(crashtest::describe(c));
    // File numbers: 1 is the file there before, then one per new file.
    const std::vector<std::string> expected = {
        "create a #2",   "write 5 bytes at 0 of #2", "sync #2",
        "sync folder .", "write 1 bytes at 5 of #2", "rename a to b",
        "unlink old",    "create unnamed #3",        "write 3 bytes at 0 of #3",
        "sync #3",       "link #3 as .c.new",        "rename .c.new to c",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(crashtest::snapshot(scratch.path()), (Files{{"b", "hello!"}, {"c", "new"}}));
}

// The walk gives each fault every step the clean run saw it can come at (the
// reads for a failed read, the changes for the others), each on the files
// laid again: the steps its tests never reach would otherwise go unnoticed.
TEST(AtEveryStep, GivesEachFaultEveryStepOnFilesLaidAgain) {
    crashtest::Run clean;
    clean.steps = 3;
    clean.reads = 2;
    using F = crashtest::Fault;
    std::vector<std::pair<F, int>> seen; // {none, 0}: the files laid
    crashtest::at_every_step(
        clean, {F::kill, F::fail_read}, [&] { seen.emplace_back(F::none, 0); },
        [&](F fault, int at) { seen.emplace_back(fault, at); });
    const std::vector<std::pair<F, int>> expected = {
        {F::none, 0}, {F::kill, 1}, {F::none, 0},      {F::kill, 2}, {F::none, 0},
        {F::kill, 3}, {F::none, 0}, {F::fail_read, 1}, {F::none, 0}, {F::fail_read, 2},
    };
    EXPECT_EQ(seen, expected);
}

struct Case {
    const char* name;
    Files before;
    std::vector<std::string> ops;
    // What the file "a" may hold after a power cut at the end (nullopt: no
    // such file), and what some state must show.
    std::set<std::optional<std::string>> may;
    std::set<std::optional<std::string>> must;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::set<std::optional<std::string>> prefixes(const std::string& s, bool none = true) {
    std::set<std::optional<std::string>> out;
    for (size_t n = 0; n <= s.size(); ++n) out.insert(s.substr(0, n));
    if (none) out.insert(std::nullopt);
    return out;
}

std::set<std::optional<std::string>> with(std::set<std::optional<std::string>> s,
                                          const std::set<std::optional<std::string>>& more) {
    s.insert(more.begin(), more.end());
    return s;
}

class PowerCutAtTheEnd : public PowerCut, public ::testing::WithParamInterface<Case> {};

TEST_P(PowerCutAtTheEnd, LeavesWhatTheSyncsAllow) {
    const Case& c = GetParam();
    auto r = run(c.before, c.ops);
    std::set<std::optional<std::string>> seen;
    for (const auto& cut : crashtest::power_cuts(r, {8, 3})) {
        if (cut.after != static_cast<int>(r.changes.size())) continue;
        auto it = cut.files.find("a");
        std::optional<std::string> a;
        if (it != cut.files.end()) a = it->second;
        SCOPED_TRACE(cut.how + ": " + a.value_or("(none)"));
        EXPECT_TRUE(c.may.contains(a));
        seen.insert(a);
    }
    for (const auto& m : c.must) EXPECT_TRUE(seen.contains(m)) << m.value_or("(none)");
}

const std::optional<std::string> none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Sync, PowerCutAtTheEnd,
    ::testing::Values(
        // A new file needs its data and its folder synced; until then it may
        // have its length but zeros for bytes.
        Case{"NewFileUnsynced",
             {},
             {"create:a:hello"},
             with(prefixes("hello"), {std::string(5, '\0')}),
             {none, "", "hello", std::string(5, '\0')}},
        Case{"NewFileDataSynced", {}, {"create:a:hello", "sync:a"}, {none, "hello"}, {none, "hello"}},
        Case{"NewFileFolderSynced",
             {},
             {"create:a:hello", "syncdir"},
             with(prefixes("hello", false), {std::string(5, '\0')}),
             {"", "hello"}},
        Case{"NewFileBothSynced", {}, {"create:a:hello", "sync:a", "syncdir"}, {"hello"}, {"hello"}},
        // Rewriting in place may lose the old content and the new.
        Case{"RewrittenInPlace",
             {{"a", "old"}},
             {"create:a:new"},
             {"old", "", "n", "ne", "new", "nld", "neld", "ned", std::string(3, '\0')},
             {"old", "", "new", std::string(3, '\0')}},
        Case{"AppendSynced", {{"a", "old"}}, {"append:a:new", "sync:a"}, {"oldnew"}, {"oldnew"}},
        // A replacement shows the old file or the new one whole, and only the
        // new one once the folder is synced.
        Case{"Replaced", {{"a", "old"}}, {"replace:a:new"}, {"old", "new"}, {"old", "new"}},
        Case{"ReplacedFolderSynced", {{"a", "old"}}, {"replace:a:new", "syncdir"}, {"new"}, {"new"}},
        // Renames and removals undone until the folder is synced.
        Case{"RenamedAway", {{"a", "x"}}, {"rename:a:b"}, {"x", none}, {"x", none}},
        Case{"RenamedAwaySynced", {{"a", "x"}}, {"rename:a:b", "syncdir"}, {none}, {none}},
        Case{"Removed", {{"a", "x"}}, {"unlink:a"}, {"x", none}, {"x", none}},
        // A later change of names may reach the disk without an earlier one:
        // here the new "a" without the rename that moved the old one away.
        Case{"RenameThenCreate",
             {{"a", "x"}},
             {"rename:a:b", "create:a:y", "sync:a"},
             {"x", "y", none},
             {"x", "y", none}}),
    [](const auto& p) { return std::string(p.param.name); });

// A write of several sectors and pages, never synced, its name certain:
// what survives of it is any of its parts, not only a prefix. Every byte is
// the written one or a zero, and among the states are its later sectors
// without its first, its later pages without its first, and the length
// alone, as zeros.
TEST_F(PowerCut, UnsyncedWriteSurvivesInAnyOfItsParts) {
    const std::string text(9000, 'x');
    auto r = run({}, {"create:a:" + text, "syncdir"});
    std::set<std::string> seen;
    for (const auto& cut : crashtest::power_cuts(r, {8, 3})) {
        if (cut.after != static_cast<int>(r.changes.size())) continue;
        ASSERT_TRUE(cut.files.contains("a")) << cut.how;
        const std::string& a = cut.files.at("a");
        EXPECT_LE(a.size(), text.size()) << cut.how;
        EXPECT_EQ(a.find_first_not_of(std::string("x\0", 2)), std::string::npos) << cut.how;
        seen.insert(a);
    }
    for (const std::string& must : {std::string(512, '\0') + text.substr(512),
                                    std::string(4096, '\0') + text.substr(4096), std::string(9000, '\0')})
        EXPECT_TRUE(seen.contains(must)) << must.find('x') << " zeros first";
}

// A sync that failed vouches for nothing, and neither does a later one that
// worked: the kernel may have dropped the data the failed one met. Here the
// write is certain only with the failed sync left out of the record.
TEST_F(PowerCut, DataBeforeAFailedSyncIsNeverCertain) {
    crashtest::lay(scratch.path(), {});
    const std::vector<std::string> probe = {
        PROBE, scratch.path().string(), "create:a:hello", "?sync:a", "sync:a", "syncdir"};
    const int first_sync = 3; // after the create and the write
    auto r = crashtest::record(probe, {}, scratch.path(), crashtest::Fault::fail_once, first_sync);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_TRUE(r.faithful);
    ASSERT_EQ(crashtest::describe(r.changes.at(2)), "failed sync #1");
    std::set<std::string> seen;
    for (const auto& cut : crashtest::power_cuts(r))
        if (cut.after == static_cast<int>(r.changes.size())) seen.insert(cut.files.at("a"));
    EXPECT_TRUE(seen.contains("")) << "the later sync was taken for the data's";
    EXPECT_TRUE(seen.contains("hello"));
}

// The rename of RenameThenCreate lost with the new file kept: the one state
// that loses "x" altogether, which a program must sync its folder to avoid.
TEST_F(PowerCut, EveryPointHasTheStateWithOnlyWhatWasSynced) {
    auto r = run({{"a", "x"}}, {"rename:a:b", "create:a:y", "sync:a"});
    std::set<int> points;
    bool lost = false;
    for (const auto& cut : crashtest::power_cuts(r)) {
        if (cut.how == "only what was synced") {
            EXPECT_TRUE(points.insert(cut.after).second);
            EXPECT_EQ(cut.files, (Files{{"a", "x"}})); // no folder sync: the names as they were
        }
        bool kept = false;
        for (const auto& [name, bytes] : cut.files) kept = kept || bytes == "x";
        lost = lost || !kept;
    }
    EXPECT_EQ(points.size(), r.changes.size() + 1);
    EXPECT_TRUE(lost);
}

} // namespace
