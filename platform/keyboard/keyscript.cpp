// Parsing VPC_KEYS into keys and actions.
#include "pc/keyscript.h"

#include "pc/cp437.h"
#include "pc/scan_codes.h"

#include <cctype>
#include <charconv>
#include <map>

namespace pc {
namespace {

// Turns the script text into a flat list of items in one pass from left to right. A plain
// character is decoded from UTF-8 and becomes a one-byte key item. A braced body is looked up
// among the named keys first, then tried as a hex byte, then as a verb with an argument after a
// colon. The helpers report failure as nothing or false and parse_key_script words the error, so a
// script gives its whole list or no items at all.
ScriptItem key(std::initializer_list<uint8_t> bytes) {
    ScriptItem item;
    item.bytes = bytes;
    return item;
}

// Named keys: a character code, or 0 and a scan code.
const std::map<std::string, ScriptItem, std::less<>>& named_keys() {
    // Built once, on the first call, and shared by later ones; parse_braced hands out copies.
    // std::less<> lets find take a string_view without making a string of it.
    static const auto table = [] {
        std::map<std::string, ScriptItem, std::less<>> t{
            {"enter", key({key_char::enter})},  {"esc", key({key_char::esc})},
            {"bs", key({key_char::backspace})}, {"tab", key({key_char::tab})},
            {"up", key({0, scan::up})},         {"down", key({0, scan::down})},
            {"left", key({0, scan::left})},     {"right", key({0, scan::right})},
        };
        // "f1" becomes 0, 59 and "alt-f10" becomes 0, 113 (104 + 10 - 1). The loop stops at 10, so
        // {f11} is an unknown item.
        for (int n = 1; n <= 10; ++n) {
            std::string number = std::to_string(n);
            t[std::string("f").append(number)] = key({0, scan::function_key(n)});
            t[std::string("alt-f").append(number)] = key({0, scan::function_key(n, scan::Shift::alt)});
        }
        return t;
    }();
    return table;
}

// from_chars stops at the first character that is no digit, so the end check is what refuses
// "12x"; a number too big for an int fails through ec. A leading minus is taken, so callers that
// need a positive number must check it themselves.
bool to_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::optional<ScriptItem> parse_braced(std::string_view body) {
    if (auto it = named_keys().find(body); it != named_keys().end()) return it->second;
    if (body.starts_with("0x")) {
        // Exactly two hex digits: from_chars alone would also take a sign.
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (body.size() != 4 || !hex(body[2]) || !hex(body[3])) return std::nullopt;
        unsigned v = 0;
        std::from_chars(body.data() + 2, body.data() + 4, v, 16);
        // One byte only, and 0 is allowed here: {0x00}{0x48} puts the same two bytes in the buffer
        // as {up}, but as two items.
        return key({static_cast<uint8_t>(v)});
    }
    // Splits at the first colon, so a shot name may hold another one.
    auto colon = body.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view verb = body.substr(0, colon), arg = body.substr(colon + 1);
    ScriptItem item;
    if (verb == "wait") {
        item.kind = ScriptItem::Kind::wait;
        // Zero is a valid wait. A negative one must stop here: Keyboard casts the wait to
        // unsigned, which would make it enormous.
        if (!to_int(arg, item.wait_ms) || item.wait_ms < 0) return std::nullopt;
        return item;
    }
    if (verb == "shot") {
        item.kind = ScriptItem::Kind::shot;
        item.name = std::string(arg);
        // A bare file name: a snapshot never lands outside VPC_SHOTS.
        if (item.name.empty() || item.name.find('/') != std::string::npos || item.name == "." ||
            item.name == "..")
            return std::nullopt;
        return item;
    }
    if (verb == "mouse") {
        item.kind = ScriptItem::Kind::mouse;
        auto comma = arg.find(',');
        // The second number runs to the end of the argument, so "1,2,3" fails in to_int. Negative
        // coordinates pass.
        if (comma == std::string_view::npos || !to_int(arg.substr(0, comma), item.x) ||
            !to_int(arg.substr(comma + 1), item.y))
            return std::nullopt;
        return item;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<ScriptItem>> parse_key_script(std::string_view text, std::string& error,
                                                        bool spanish) {
    if (text.size() > max_key_script_bytes) {
        error = (spanish ? "el guion de teclas pasa de " : "the key script is longer than ") +
                std::to_string(max_key_script_bytes) + " bytes";
        return std::nullopt;
    }
    std::vector<ScriptItem> items;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Line ends are dropped only between items; inside braces they stay part of the body.
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '{') {
            // Must come before the search for '}', which would take the second brace as the start
            // of a body. A lone '}' needs no escape and is typed as it stands.
            if (i + 1 < text.size() && text[i + 1] == '{') {
                items.push_back(key({'{'}));
                i += 2;
                continue;
            }
            auto close = text.find('}', i);
            if (close == std::string_view::npos) {
                error =
                    spanish ? "una '{' sin cerrar en el guion de teclas" : "unclosed '{' in the key script";
                return std::nullopt;
            }
            std::string_view body = text.substr(i + 1, close - i - 1);
            auto item = parse_braced(body);
            if (!item) {
                error = spanish ? "el guion de teclas no conoce {" + std::string(body) + "}"
                                : "unknown item {" + std::string(body) + "} in the key script";
                return std::nullopt;
            }
            items.push_back(std::move(*item));
            i = close + 1;
            continue;
        }
        size_t start = i;
        // decode_utf8 moves i past the character, which is how the loop advances here; start keeps
        // its first byte for the error text.
        char32_t cp = decode_utf8(text, i);
        auto code = unicode_to_cp437(cp);
        // A typed NUL is refused because a 0 in the buffer announces a scan code: Keyboard::take
        // would join the next byte to it.
        if (!code || *code == 0) {
            const std::string character(text.substr(start, i - start));
            error = spanish ? "el carácter '" + character +
                                  "' del guion de teclas no está en la página de códigos 437"
                            : "the character '" + character + "' of the key script has no code page 437 code";
            return std::nullopt;
        }
        items.push_back(key({*code}));
    }
    return items;
}

} // namespace pc
