// Writing manual pages: text as roff, the settings table's rows as an
// ENVIRONMENT list, and a program's help read back as its sections.
#pragma once

#include "pc/settings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace roff {

// Plain text as roff: backslashes and hyphens escaped, and a line that
// starts with a control character kept as text. `code` spans of a table's
// text come out in bold, and a Markdown link as its words.
std::string text(std::string_view plain);

// "  NAME  meaning" items, one a line; a line indented deeper goes on with
// the item before.
std::vector<std::pair<std::string, std::string>> items(std::string_view lines);

// A help text's parts: its usage line after the program's name, the lines
// before the first heading, and each heading ("Keys:") with its items.
struct Help {
    std::string usage;
    std::string description;
    std::vector<std::pair<std::string, std::string>> sections; // heading without its colon, item lines
};
Help parse_help(std::string_view help);

// The items as a .TP list.
std::string list(const std::vector<std::pair<std::string, std::string>>& items);

// Every row of the settings table that `readers` marks, as a .TP list in
// `language`; with readers 0, every row.
std::string settings(unsigned readers, pc::Language language);

} // namespace roff
