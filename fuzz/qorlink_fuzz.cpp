// Fuzzes qorlink's argument grammar: LIBRARY_PATH, the arguments and one
// response file come from the input. The response file the driver writes is
// read back the way gcc reads one (white space, quotes, backslashes) and must
// hold exactly the words a plain reading of the arguments gives, libraries
// replaced by their first LIBRARY_PATH copy, then "-o" and the output name;
// the -g flag and each argument error must match that reading too.
//
// Input: parts cut at NUL bytes: LIBRARY_PATH, the response file "r", then
// the arguments. A response file is text: one holding a NUL byte is refused
// whole, so it is not tried here. The scratch folder holds
// l1/libm.a, l2/libm.a and l2/libc.a, and a folder named d.a.
#include "check.h"
#include "files.h"

#include "qorlink_args.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The scratch folder the run works in, made once.
void enter_scratch() {
    static bool done = [] {
        std::string dir = (fs::temp_directory_path() / "qorlink-fuzz-XXXXXX").string();
        fuzz::check(::mkdtemp(dir.data()) != nullptr, "a scratch folder");
        fuzz::remove_at_exit(dir);
        fs::current_path(dir);
        fs::create_directories("l1");
        fs::create_directories("l2");
        fs::create_directories("d.a");
        for (const char* lib : {"l1/libm.a", "l2/libm.a", "l2/libc.a"}) std::ofstream(lib) << "!<arch>\n";
        return true;
    }();
    (void)done;
}

// A plain reading of the grammar, independent of the driver's code.
struct Reading {
    std::vector<std::string> words; // for gcc, in order
    std::string name;
    bool debug = false;
    std::optional<int> stop; // the status of an argument error
};

struct Reader {
    std::vector<std::string> dirs;
    Reading r;
    bool have_name = false;

    std::string library(const std::string& word) const {
        if (word.size() < 2 || word.substr(word.size() - 2) != ".a") return word;
        for (const auto& d : dirs) {
            std::string path = d + "/" + word;
            std::error_code ec;
            if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return path;
        }
        return word;
    }

    // false once an error has stopped the run
    bool take(const std::string& word) {
        if (!have_name && (word.empty() || word[0] != '-')) {
            r.name = word;
            if (word.size() < 3) {
                r.stop = 255;
                return false;
            }
            if (word.size() >= 4 && word[word.size() - 4] == '.') r.name.resize(word.size() - 4);
            have_name = true;
        } else {
            r.words.push_back(have_name ? library(word) : word);
        }
        if (word.rfind("-g", 0) == 0) r.debug = true;
        return true;
    }

    // The file's lines in pieces of at most 4095 characters, each without its
    // line end or a CR just before one or before the end of the file.
    bool take_file(const std::string& content) {
        size_t at = 0;
        while (at < content.size()) {
            size_t len = 0;
            while (len < 4095 && at + len < content.size()) {
                ++len;
                if (content[at + len - 1] == '\n') break;
            }
            std::string piece = content.substr(at, len);
            at += len;
            if (!piece.empty() && piece.back() == '\n') {
                piece.pop_back();
                if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            } else if (!piece.empty() && piece.back() == '\r' &&
                       (at == content.size() || content[at] == '\n')) {
                piece.pop_back();
            }
            size_t start = 0;
            while (start <= piece.size()) {
                size_t space = piece.find(' ', start);
                if (space == std::string::npos) space = piece.size();
                if (space > start && !take(piece.substr(start, space - start))) return false;
                start = space + 1;
            }
        }
        return true;
    }
};

// A response file read back as gcc reads it: words between white space,
// backslash quoting the next character, single and double quotes grouping.
std::vector<std::string> gcc_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) return words;
        std::string word;
        char quote = 0;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                word += text[++i];
            } else if (quote != 0) {
                if (c == quote)
                    quote = 0;
                else
                    word += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                break;
            } else {
                word += c;
            }
        }
        words.push_back(word);
    }
}

std::string show(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += "[" + w + "] ";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_scratch();
    std::vector<std::string> parts = fuzz::split(data, size, '\0');
    parts.resize(std::max<size_t>(parts.size(), 2));
    const std::string& library_path = parts[0];
    const std::string& rsp = parts[1];
    std::ofstream("r", std::ios::binary | std::ios::trunc)
        .write(rsp.data(), static_cast<std::streamsize>(rsp.size()));
    // Response files are taken from the scratch folder only: no path reaches
    // a device or a file outside it.
    std::vector<std::string> args(parts.begin() + 2, parts.end());
    for (auto& arg : args)
        if (arg.starts_with("@"))
            for (char& c : arg)
                if (c == '/') c = '_';

    // The plain reading.
    Reader reader;
    for (size_t cut = 0, next; cut <= library_path.size(); cut = next + 1) {
        next = library_path.find(';', cut);
        if (next == std::string::npos) next = library_path.size();
        if (next > cut) reader.dirs.push_back(library_path.substr(cut, next - cut));
    }
    for (const auto& arg : args) {
        bool go_on;
        if (reader.have_name && !arg.empty() && arg[0] == '@') {
            std::error_code ec;
            std::string file = arg.substr(1);
            if (!fs::exists(file, ec) || fs::is_directory(file, ec)) {
                reader.r.stop = 255;
                break;
            }
            std::ifstream in(file, std::ios::binary);
            go_on = reader.take_file({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        } else {
            go_on = reader.take(arg);
        }
        if (!go_on) break;
    }

    // The driver's run, as main() makes it.
    qorlink::have_exe_name = 0;
    qorlink::keep_debug = 0;
    qorlink::exe_name.clear();
    qorlink::lib_dirs.clear();
    ::setenv("LIBRARY_PATH", library_path.c_str(), 1);
    qorlink::read_library_path();
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* tmp = ::open_memstream(&buffer, &length);
    std::optional<int> stop;
    try {
        for (const auto& arg : args) {
            if (qorlink::have_exe_name == 1 && arg.starts_with("@"))
                qorlink::read_rspfile(tmp, arg);
            else
                qorlink::process_arg(tmp, arg);
        }
    } catch (const qorlink::Stop& s) {
        stop = s.status;
    }
    if (!stop) {
        std::fputs("-o ", tmp);
        qorlink::put_word(tmp, qorlink::exe_name);
        std::fputs("\r\n", tmp);
    }
    std::fclose(tmp);
    std::string written(buffer, length);
    std::free(buffer);

    const Reading& want = reader.r;
    fuzz::check(stop == want.stop, "an argument error stops the run, and only then");
    fuzz::check((qorlink::keep_debug == 1) == want.debug, "-g is seen in every argument and word");
    if (stop) return 0;
    fuzz::check(qorlink::exe_name == want.name, "the output name", qorlink::exe_name + " / " + want.name);
    std::vector<std::string> expected;
    for (const auto& w : want.words)
        if (!w.empty()) expected.push_back(w); // an empty word is no word to gcc
    expected.push_back("-o");
    if (!want.name.empty()) expected.push_back(want.name);
    std::vector<std::string> got = gcc_words(written);
    fuzz::check(got == expected, "gcc reads back exactly the words",
                "written: " + written + "\ngot:      " + show(got) + "\nexpected: " + show(expected));
    return 0;
}
