// DOS names on the host, for the DOS services of this folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// `name` with its ASCII capitals in lower case, as DOS compares names.
std::string ascii_lower(std::string_view name);

// The entry of `dir` named `name` as DOS matches names, ignoring case, among
// those `fits` takes: the exact name first, else the first match in name
// order. Nothing when there is none.
std::optional<std::string> entry_ignoring_case(const std::filesystem::path& dir, const std::string& name,
                                               const std::function<bool(const std::filesystem::path&)>& fits);

} // namespace pc
