// Manual page text from the programs' Abouts and the settings table.
#include "roff.h"

namespace roff {

// Cuts help text and table rows into pieces and writes them as roff source. parse_help separates
// the usage line, the description and the headed blocks; items can then split a block into pairs
// of name and meaning, which list writes as .TP entries, the same shape settings builds straight
// from the table. Cutting works on plain text and escaping comes last. A string must pass through
// text only once, as a second pass would turn the backslashes it added into \e.
std::string text(std::string_view plain) {
    std::string out;
    bool code = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        char c = plain[i];
        if (c == '`') {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else if (c == ']' && i + 1 < plain.size() && plain[i + 1] == '(') {
            size_t close = plain.find(')', i);
            if (close == std::string_view::npos) break;
            // The link target is skipped, so [words](a.md) leaves "words"; the loop's own step
            // then passes the closing parenthesis.
            i = close;
        } else if (c == '[' && plain.find("](", i) != std::string_view::npos) {
            continue;
        } else if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n') &&
                   plain.substr(i, 4) != ".PP\n") {
            // \& prints nothing but moves the character off the line's start; a line that is just
            // .PP is let through as a paragraph break.
            out += "\\&";
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> items(std::string_view lines) {
    std::vector<std::pair<std::string, std::string>> found;
    while (!lines.empty()) {
        size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        size_t from = line.find_first_not_of(' ');
        if (from == std::string_view::npos) continue;
        // Three or more spaces continue the last item; with no item yet, such a line starts one.
        if (from > 2 && !found.empty()) {
            found.back().second += " " + std::string(line.substr(from));
            continue;
        }
        size_t gap = line.find("  ", from);
        if (gap == std::string_view::npos) {
            found.emplace_back(std::string(line.substr(from)), "");
            continue;
        }
        size_t meaning = line.find_first_not_of(' ', gap);
        found.emplace_back(std::string(line.substr(from, gap - from)), std::string(line.substr(meaning)));
    }
    return found;
}

Help parse_help(std::string_view help) {
    Help parsed;
    size_t end = help.find('\n');
    std::string_view usage = help.substr(0, end);
    // The second space ends the name: "Usage: qorlink [options]" gives "[options]", while "Usage:
    // pindor" has no second space and gives an empty usage.
    size_t name_end = usage.find(' ', usage.find(' ') + 1);
    parsed.usage = name_end == std::string_view::npos ? "" : std::string(usage.substr(name_end + 1));
    help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    std::string* into = &parsed.description;
    while (!help.empty()) {
        end = help.find('\n');
        std::string_view line = help.substr(0, end);
        help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        if (!line.empty() && line[0] != ' ' && line.back() == ':') {
            parsed.sections.emplace_back(std::string(line.substr(0, line.size() - 1)), "");
            // Set again at each heading, because emplace_back may move the earlier sections and
            // leave an old pointer dangling.
            into = &parsed.sections.back().second;
            continue;
        }
        *into += std::string(line) + "\n";
    }
    return parsed;
}

std::string list(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, meaning] : items) out += ".TP\n.B " + text(name) + "\n" + text(meaning) + "\n";
    return out;
}

std::string settings(unsigned readers, pc::Language language) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::string out;
    const bool spanish = language == pc::Language::spanish;
    for (const pc::SettingRow& row : pc::settings_table()) {
        if (readers && !(row.readers & readers)) continue;
        out += ".TP\n.B " + text(row.name) + "\n" + text(row.meaning.in(language)) + ";\n" +
               (spanish ? "por omisión, " : "by default, ") + text(row.fallback.in(language)) + ".\n";
    }
    return out;
}

} // namespace roff
