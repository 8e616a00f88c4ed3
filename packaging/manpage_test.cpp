// The manual pages made from the Abouts and the settings table: every
// program's English page and each Spanish program's Spanish one carry the
// sections a reader looks for, a window program's the window's own keys and
// a program's settings its settings; none names the build folder, and each
// renders with no warning.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Page {
    const char* program;
    bool spanish, window;
    std::vector<std::string> settings; // some of those it must list
};

const Page pages[] = {
    {"veltris", true, true, {"VPC_CLOCK", "VPC_DRIVE_<L>", "VPC_SCALE"}},
    {"zunda", true, false, {"VPC_DRIVE_<L>", "VPC_TRACE"}},
    {"ordena", true, false, {"VPC_DRIVE_<L>"}},
    {"lexaro", true, true, {"VPC_DRIVE_<L>", "VPC_VOLUME"}},
    {"kobran4", false, true, {"VPC_SCALE"}},
    {"qorlink", false, false, {"LIBRARY_PATH"}},
    {"pindor", false, true, {"VPC_MOUSE"}},
    {"VORLAX", false, false, {"VPC_XMS_KB"}},
    {"zudaza", false, false, {}},
};

const std::vector<std::string> english_sections = {"NAME",  "SYNOPSIS",    "DESCRIPTION", "OPTIONS", "KEYS",
                                                   "FILES", "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};
const std::vector<std::string> spanish_sections = {"NOMBRE",           "SINOPSIS", "DESCRIPCIÓN",
                                                   "OPCIONES",         "TECLAS",   "FICHEROS",
                                                   "ESTADO DE SALIDA", "EJEMPLOS", "VÉASE TAMBIÉN"};

TEST(ManualPages, EveryPageHasItsSectionsAndRendersCleanly) {
    for (const Page& p : pages) {
        std::vector<std::pair<fs::path, const std::vector<std::string>*>> made = {
            {fs::path(MAN_DIR) / "man1" / (std::string(p.program) + ".1"), &english_sections}};
        if (p.spanish)
            made.emplace_back(fs::path(MAN_DIR) / "es" / "man1" / (std::string(p.program) + ".1"),
                              &spanish_sections);
        EXPECT_EQ(fs::exists(fs::path(MAN_DIR) / "es" / "man1" / (std::string(p.program) + ".1")), p.spanish)
            << p.program;
        for (const auto& [path, sections] : made) {
            SCOPED_TRACE(path.string());
            auto text = testsupport::read_text(path);
            ASSERT_TRUE(text);
            for (const auto& section : *sections)
                EXPECT_TRUE(text->find(".SH " + section + "\n") != std::string::npos ||
                            text->find(".SH \"" + section + "\"\n") != std::string::npos)
                    << section;
            for (const auto& setting : p.settings)
                EXPECT_NE(text->find(".B " + setting), std::string::npos) << setting;
            EXPECT_EQ(text->find("Ctrl+F8") != std::string::npos, p.window);
            EXPECT_EQ(text->find(SUITE_BUILD_DIR), std::string::npos) << "names the build folder";
            auto man =
                testsupport::run({.program = "/usr/bin/man",
                                  .args = {"--warnings", "-l", path.string()},
                                  .env = {"LC_ALL=C.UTF-8", "MANWIDTH=80", "MANPAGER=cat", "PAGER=cat"}});
            EXPECT_EQ(man.status, 0);
            EXPECT_EQ(man.err, "");
        }
    }
}

} // namespace
