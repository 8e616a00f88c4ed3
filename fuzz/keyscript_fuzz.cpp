// Fuzzes the key-script parser of VPC_KEYS with any bytes. Beyond not
// crashing: a failure says why; a script that parses is written back in its
// plainest form (one item per key or action) and must parse to the same
// items; plain ASCII text without braces types exactly its own bytes; a
// character code is exactly two hex digits; a snapshot name never names a
// path.
#include "check.h"

#include "pc/cp437.h"
#include "pc/keyscript.h"

#include <map>

namespace {

using pc::ScriptItem;

bool same(const ScriptItem& a, const ScriptItem& b) {
    return a.kind == b.kind && a.bytes == b.bytes && a.wait_ms == b.wait_ms && a.name == b.name &&
           a.x == b.x && a.y == b.y;
}

// The written form of each extended key, taken from the parser itself.
const std::map<std::vector<uint8_t>, std::string>& key_names() {
    static const auto table = [] {
        std::map<std::vector<uint8_t>, std::string> t;
        std::vector<std::string> names = {"up", "down", "left", "right"};
        for (int n = 1; n <= 10; ++n) {
            names.push_back("f" + std::to_string(n));
            names.push_back("alt-f" + std::to_string(n));
        }
        for (const auto& name : names) {
            std::string error;
            auto items = pc::parse_key_script("{" + name + "}", error);
            fuzz::check(items && items->size() == 1, "every named key parses", name);
            t[(*items)[0].bytes] = "{" + name + "}";
        }
        return t;
    }();
    return table;
}

std::string write_item(const ScriptItem& item) {
    switch (item.kind) {
    case ScriptItem::Kind::wait:
        return "{wait:" + std::to_string(item.wait_ms) + "}";
    case ScriptItem::Kind::shot:
        return "{shot:" + item.name + "}";
    case ScriptItem::Kind::mouse:
        return "{mouse:" + std::to_string(item.x) + "," + std::to_string(item.y) + "}";
    case ScriptItem::Kind::key:
        break;
    }
    if (item.bytes.size() == 2) {
        auto it = key_names().find(item.bytes);
        fuzz::check(it != key_names().end(), "an extended key is a named one");
        return it->second;
    }
    fuzz::check(item.bytes.size() == 1, "a key is one byte or two");
    uint8_t b = item.bytes[0];
    if (b == '{') return "{{";
    std::string out;
    if (b >= 0x80) {
        pc::append_utf8(out, pc::cp437_high[b - 0x80]);
        return out;
    }
    if (b >= 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
    char hex[8];
    std::snprintf(hex, sizeof hex, "{0x%02x}", b);
    return hex;
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether some {0x..} of the script is not two hex digits.
bool has_bad_code(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t close = text.find('}', i);
        if (close == std::string_view::npos) return false;
        std::string_view body = text.substr(i + 1, close - i - 1);
        if (body.starts_with("0x") && !(body.size() == 4 && hex_digit(body[2]) && hex_digit(body[3])))
            return true;
        i = close;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto items = pc::parse_key_script(text, error);
    fuzz::check(!items || !has_bad_code(text), "a character code is two hex digits", std::string(text));
    if (!items) {
        fuzz::check(!error.empty(), "a refused script says why");
        return 0;
    }

    bool plain = true;
    for (char c : text) plain = plain && c >= 0x20 && c < 0x7F && c != '{';
    if (plain) {
        std::vector<uint8_t> typed;
        for (const auto& item : *items) {
            fuzz::check(item.kind == ScriptItem::Kind::key && item.bytes.size() == 1,
                        "plain text types keys");
            typed.push_back(item.bytes[0]);
        }
        fuzz::check(typed == std::vector<uint8_t>(text.begin(), text.end()),
                    "plain text types its own bytes");
    }

    std::string written;
    for (const auto& item : *items) {
        if (item.kind == ScriptItem::Kind::shot)
            fuzz::check(!item.name.empty() && item.name.find('/') == std::string::npos && item.name != "." &&
                            item.name != "..",
                        "a snapshot name is a bare file name", item.name);
        written += write_item(item);
    }
    std::string error2;
    auto again = pc::parse_key_script(written, error2);
    fuzz::check(again.has_value(), "the written form parses", written + "\n" + error2);
    fuzz::check(again->size() == items->size(), "the written form has as many items", written);
    for (size_t i = 0; i < items->size(); ++i)
        fuzz::check(same((*items)[i], (*again)[i]), "the written form parses to the same items", written);
    return 0;
}
