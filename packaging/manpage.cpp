// A program's manual page, made at build time from its About and the
// settings table: `NAME_manpage en|es DOCDIR` writes it on standard output,
// in English or in Spanish, naming the installed documents under DOCDIR.
#include "pc/arguments.h"
#include "roff.h"

#include "suite_version.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both tables below fill this by position, so their strings must follow the order of the members.
// Dropping one string still compiles, but moves each later text to the wrong member and leaves the
// last pointer null.
struct Words {
    const char *name, *synopsis, *description, *options, *keys, *window_keys, *environment, *files,
        *exit_status, *examples, *see_also, *help, *version, *settings_file, *drive_k, *readme,
        *settings_page, *other_settings;
};

const Words english_words{
    "NAME",
    "SYNOPSIS",
    "DESCRIPTION",
    "OPTIONS",
    "KEYS",
    "Keys of the window",
    "ENVIRONMENT",
    "FILES",
    "EXIT STATUS",
    "EXAMPLES",
    "SEE ALSO",
    "Tells what the program is, how to start it, its keys, files and settings, and ends.",
    "Prints the program's name and version, and ends.",
    "The settings file: the settings above, one NAME=VALUE a line, under those of the environment.",
    "Drive K: the folder of VPC_DRIVE_K, or else $XDG_DATA_HOME/dalvent/k (~/.local/share/dalvent/k), made "
    "with its files folder on first use.",
    "The program's README.",
    "the VPC_ settings, their file, drive K and key scripts",
    "Each is read from the environment or, when it is not set there, from the settings file. A setting the "
    "program cannot honour stops it at start with one line on standard error and status 2."};

// The literals of the drive K text have no comma between them and join into one member; a comma
// there would shift the rest.
const Words spanish_words{
    "NOMBRE",
    "SINOPSIS",
    "DESCRIPCIÓN",
    "OPCIONES",
    "TECLAS",
    "Teclas de la ventana",
    "ENTORNO",
    "FICHEROS",
    "ESTADO DE SALIDA",
    "EJEMPLOS",
    "VÉASE TAMBIÉN",
    "Dice qué es el programa, cómo se inicia, sus teclas, ficheros y ajustes, y termina.",
    "Escribe el nombre y la versión del programa, y termina.",
    "El fichero de ajustes: los ajustes de arriba, uno NOMBRE=VALOR por línea, bajo los del entorno.",
    "Unidad K: la carpeta de VPC_DRIVE_K, o si no $XDG_DATA_HOME/dalvent/k (~/.local/share/dalvent/k), "
    "creada "
    "con su carpeta files al usarla.",
    "El README del programa.",
    "los ajustes VPC_, su fichero, la unidad K y los guiones de teclas",
    "Cada uno se lee del entorno o, si no está en él, del fichero de ajustes. Un ajuste que el programa no "
    "puede seguir lo detiene al empezar con una línea en la salida de errores y estado 2."};

// Changes the bytes a to z only, whatever the locale, so the bytes of an accented UTF-8 letter
// pass through whole.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Matches by prefix, so a heading such as "Files (drive K)" counts as "Files". Both languages are
// tried because the help text may not be in the page's language.
bool heading_is(const std::string& heading, const char* english, const char* spanish) {
    return heading.starts_with(english) || heading.starts_with(spanish);
}

void page(const pc::About& about, pc::Language language, const std::string& docdir) {
    // The English texts serve only when the page's language is not the program's own and they
    // exist. A Spanish program without them, asked for "en", gets English headings around Spanish
    // texts.
    const pc::About& texts = language == about.language || !about.english ? about : *about.english;
    const Words& w = language == pc::Language::spanish ? spanish_words : english_words;
    const roff::Help help = roff::parse_help(texts.help);
    std::string out =
        ".TH " + upper(about.name) + " 1 \"\" \"" SUITE_NAME " " SUITE_VERSION "\" \"" SUITE_NAME "\"\n";
    out += ".SH " + std::string(w.name) + "\n" + roff::text(about.name) + " \\- " +
           roff::text(texts.summary) + "\n";
    // The .br puts the second form, with --help and --version, on a line of its own; without it
    // roff would run both into one.
    out += ".SH " + std::string(w.synopsis) + "\n.B " + roff::text(about.name) + "\n" +
           (help.usage.empty() ? "" : roff::text(help.usage) + "\n") + ".br\n.B " + roff::text(about.name) +
           "\n[\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR]\n";
    // Leading newlines go first, or a pair of them would open the section with a .PP. Then
    // "A\n\nB" becomes "A\n.PP\nB", and a closing "A\n\n", turned into "A\n.PP\n", loses its last
    // four characters and ends as "A\n".
    std::string description = help.description;
    while (!description.empty() && (description.front() == '\n')) description.erase(0, 1);
    // A blank line between paragraphs is a paragraph break.
    for (size_t at; (at = description.find("\n\n")) != std::string::npos;)
        description.replace(at, 2, "\n.PP\n");
    while (description.ends_with(".PP\n")) description.resize(description.size() - 4);
    out += ".SH \"" + std::string(w.description) + "\"\n" + roff::text(description);
    out +=
        ".SH " + std::string(w.options) + "\n" + roff::list({{"--help", w.help}, {"--version", w.version}});

    // Gathered first and written later, so the page keeps its own order of sections whatever the
    // order in the help. Sections of the same kind add up, and one with another heading is left
    // out. A files heading with a parenthesis is also printed above its list, to keep what it
    // specifies.
    std::string keys, files, environment;
    for (const auto& [heading, lines] : help.sections) {
        if (heading_is(heading, "Keys", "Teclas"))
            keys += roff::list(roff::items(lines));
        else if (heading_is(heading, "Files", "Ficheros"))
            files += (heading.find('(') != std::string::npos ? roff::text(heading) + ":\n" : "") +
                     roff::list(roff::items(lines));
        else if (heading_is(heading, "Environment", "Entorno"))
            environment += roff::list(roff::items(lines));
    }
    if (about.settings & pc::screen) {
        keys += ".SS \"" + std::string(w.window_keys) + "\"\n";
        std::vector<std::pair<std::string, std::string>> host;
        for (const pc::HostKey& key : pc::host_keys())
            host.emplace_back(key.keys.in(language), key.does.in(language));
        keys += roff::list(host);
    }
    out += ".SH \"" + std::string(w.keys) + "\"\n" + keys;
    // The general note and the settings table go in front of the variables the help itself lists.
    if (about.settings)
        environment =
            roff::text(w.other_settings) + "\n" + roff::settings(about.settings, language) + environment;
    if (!environment.empty()) out += ".SH \"" + std::string(w.environment) + "\"\n" + environment;
    // The .PP ends the indentation of the list before it.
    if (about.settings & pc::drive) files += ".PP\n" + roff::text(w.drive_k) + "\n";
    std::vector<std::pair<std::string, std::string>> more;
    if (about.settings)
        more.emplace_back("$XDG_CONFIG_HOME/" SUITE_NAME "/" SUITE_NAME ".conf", w.settings_file);
    // Added for every program, so this last list is never empty.
    more.emplace_back(docdir + "/" + about.readme, w.readme);
    files += roff::list(more);
    out += ".SH \"" + std::string(w.files) + "\"\n" + files;
    if (texts.exit_status)
        out += ".SH \"" + std::string(w.exit_status) + "\"\n" + roff::list(roff::items(texts.exit_status));
    // Between .nf and .fi the lines stay as typed. The examples must end in a newline, since roff
    // sees .fi only at the start of a line.
    if (about.examples)
        out += ".SH \"" + std::string(w.examples) + "\"\n.nf\n" + roff::text(about.examples) + ".fi\n";
    out += ".SH \"" + std::string(w.see_also) + "\"\n.BR " SUITE_NAME " (7)\n";
    std::fputs(out.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "en") != 0 && std::strcmp(argv[1], "es") != 0)) {
        std::fprintf(stderr, "usage: %s en|es DOCDIR\n", argv[0]);
        return 2;
    }
    // The check above leaves only "en" or "es", so one comparison settles the language.
    page(pc::program_about, std::strcmp(argv[1], "es") == 0 ? pc::Language::spanish : pc::Language::english,
         argv[2]);
    // Flushing here turns a failure to write what is still buffered into status 1; at exit it
    // would go unnoticed.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
