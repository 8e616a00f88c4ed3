// --help lists exactly the settings table's rows a program's About marks, in
// the program's language, folded to the terminal; a refusal speaks that
// language too, and so does the program after the check.
#include "pc/arguments.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

testsupport::Result probe(const std::vector<std::string>& args, const char* about) {
    std::vector<std::string> env = {about ? std::string("ARGS_ABOUT=") + about : "ARGS_ABOUT"};
    return testsupport::run({.program = ARGS_PROBE, .args = args, .env = env});
}

// The VPC_ names that start an item of the settings block.
std::set<std::string> listed_settings(const std::string& help) {
    std::set<std::string> names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  VPC_")) names.insert(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

// Terminal columns of a UTF-8 line.
size_t columns(const std::string& line) {
    size_t n = 0;
    for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(Help, ListsTheRowsItsAboutMarksInItsLanguage) {
    struct Case {
        const char* about;
        unsigned readers;
        std::vector<std::string> headings, absent;
    } cases[] = {
        {nullptr, pc::screen | pc::drive, {"Settings:", "Window keys:", "  Drive K  "}, {"Ajustes:"}},
        {"spanish",
         pc::xms,
         {"Ajustes:", "Más información:"},
         {"Settings:", "Teclas de la ventana:", "Unidad K"}},
        {"native", 0, {"  See also  man 7 dalvent"}, {"Settings:", "VPC_"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.about ? c.about : "window");
        auto r = probe({"--help"}, c.about);
        EXPECT_EQ(r.status, 0);
        std::set<std::string> expected;
        for (const pc::SettingRow& row : pc::settings_table())
            if (row.readers & c.readers) expected.insert(row.name);
        EXPECT_EQ(listed_settings(r.out), expected);
        for (const auto& heading : c.headings) EXPECT_NE(r.out.find(heading), std::string::npos) << heading;
        for (const auto& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
        EXPECT_EQ(r.out.find('`'), std::string::npos) << "a code mark left in:\n" << r.out;
        // Every line but the README's path fits the terminal.
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("  README")) continue;
            EXPECT_LE(columns(line), 79u) << line;
        }
    }
    // Ctrl+F5 and Ctrl+F8 are among the window's keys.
    auto window = probe({"--help"}, nullptr);
    EXPECT_NE(window.out.find("Ctrl+F5"), std::string::npos);
    EXPECT_NE(window.out.find("Ctrl+F8"), std::string::npos);
}

TEST(Arguments, TheProgramSpeaksItsAboutsLanguage) {
    struct Case {
        const char* about;
        std::string refusal, language;
    } cases[] = {
        {nullptr, "args_probe: unknown argument '-x'; usage: args_probe [--help | --version]\n", "english"},
        {"spanish", "args_probe: no admite el argumento «-x»; uso: args_probe [--help | --version]\n",
         "spanish"},
    };
    for (const auto& c : cases) {
        auto refused = probe({"-x"}, c.about);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, c.refusal);
        auto ran = probe({}, c.about);
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out, c.language);
    }
}

} // namespace
