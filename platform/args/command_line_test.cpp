// The command line every program answers before it starts, on a program of
// the test's own: --help or --version alone is answered, with status 0; with
// no arguments the program goes on; anything else is refused with a one-line
// usage in the program's language and status 2.
#include "pc/arguments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pc {
namespace {

// A program that reads no settings.
About program(const char* name, const char* summary, const char* help, Language language) {
    About about{};
    about.name = name;
    about.summary = summary;
    about.help = help;
    about.readme = "probe/README.md";
    about.language = language;
    return about;
}
const About english = program("probe", "a test of the command line", "Usage: probe\n", Language::english);
const About spanish =
    program("sonda", "una prueba de la línea de órdenes", "Uso: sonda\n", Language::spanish);

// Runs `check` on the command line NAME ARGS with standard output sent to
// standard error, where a death test sees it; a check that returns ends the
// run with status 42: the program would go on.
using Check = void (*)(int argc, char** argv, const About& about);
[[noreturn]] void run(Check check, const About& about, std::vector<std::string> args) {
    std::string name = about.name;
    std::vector<char*> argv = {name.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::dup2(2, 1);
    check(static_cast<int>(argv.size()) - 1, argv.data(), about);
    std::_Exit(42);
}

struct Case {
    Check check;
    const About* about;
    std::vector<std::string> args;
    int status;
    const char* says; // a regular expression over what the run writes
};

TEST(CommandLine, AnsweredGoneOnOrRefused) {
    const Case cases[] = {
        {take_no_arguments, &english, {}, 42, "^$"},
        {take_no_arguments, &english, {"--help"}, 0, "^probe - a test of the command line\n\nUsage: probe\n"},
        {take_no_arguments, &english, {"--version"}, 0, "^probe \\(dalvent\\) [0-9]"},
        {take_no_arguments,
         &english,
         {"-x"},
         2,
         "^probe: unknown argument '-x'; usage: probe \\[--help \\| --version\\]\n$"},
        {take_no_arguments, &english, {"--help", "--version"}, 2, "unknown argument '--help'"},
        {take_no_arguments,
         &spanish,
         {"x"},
         2,
         "^sonda: no admite el argumento «x»; uso: sonda \\[--help \\| --version\\]\n$"},
        {take_no_arguments, &spanish, {"--help"}, 0, "^sonda - una prueba"},
        {answer_help_or_version, &english, {"--help"}, 0, "^probe - a test of the command line\n"},
        {answer_help_or_version, &english, {"out.exe", "a.o"}, 42, "^$"},
        {answer_help_or_version, &english, {"--version", "x"}, 42, "^$"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(std::string(c.about->name) + line);
        EXPECT_EXIT(run(c.check, *c.about, c.args), ::testing::ExitedWithCode(c.status), c.says);
    }
}

} // namespace
} // namespace pc
