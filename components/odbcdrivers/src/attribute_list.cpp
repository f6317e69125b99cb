/*
 * Converts between attribute lists and entry vectors. Splitting stops at the first empty entry, so
 * "a\0\0b\0\0" yields only "a", and a null list yields none.
 */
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
        // Steps past the entry and its NUL, so the loop test next reads either the following entry
        // or the list's closing NUL.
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

} // namespace odbcdrivers
