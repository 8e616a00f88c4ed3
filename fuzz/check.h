// What every fuzz target shares: a property check that stops the run with the
// input's story when it fails, and the cutting of one input into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A property that must hold for every input. A failure aborts, so libFuzzer
// keeps the input and the replay test fails.
inline void check(bool holds, const char* property, const std::string& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.c_str());
    std::abort();
}

// The input cut at every `separator` byte: the parts of a structured input
// (file contents, arguments) that the fuzzer mutates together.
inline std::vector<std::string> split(const uint8_t* data, size_t size, char separator) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (static_cast<char>(data[i]) == separator)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    return parts;
}

} // namespace fuzz
