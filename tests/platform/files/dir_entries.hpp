#pragma once
// The names in a folder, sorted: what a test compares after a replace or a clean-up.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace filestest {

inline std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace filestest
