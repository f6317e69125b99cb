#include "odbcdrivers/attribute_list.hpp"

#include <cstring>

namespace odbcdrivers {

std::vector<std::string> splitAttributeList(const char* list)
{
    std::vector<std::string> entries;
    if (list == nullptr)
        return entries;
    while (*list != '\0') {
        const std::size_t length = std::strlen(list);
        entries.emplace_back(list, length);
        list += length + 1;
    }
    return entries;
}

std::string joinAttributeList(const std::vector<std::string>& entries)
{
    std::string list;
    for (const auto& entry : entries) {
        list += entry;
        list += '\0';
    }
    list += '\0';
    return list;
}

bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace odbcdrivers
