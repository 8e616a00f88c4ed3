// The argument and environment lists as exec takes them, for the
// interpreter's and the console box's children.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The NUL-ended array of C strings that exec takes, pointing into `strings`.
inline std::vector<char*> exec_array(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace pc
