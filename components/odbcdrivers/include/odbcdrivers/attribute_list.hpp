#pragma once
// Reading of ODBC installer attribute lists: "key=value" entries, each ended by a NUL, the list
// ended by a further NUL.

#include <string>
#include <string_view>
#include <vector>

namespace odbcdrivers {

struct Attribute {
    std::string key;   // as written; compare without regard to letter case
    std::string value; // everything after the first "="
};

// The entries of a NUL-separated, double-NUL-terminated list, in order. `list` may be null
// (no entries).
std::vector<std::string> splitAttributeList(const char* list);

// Builds such a list from entries (each followed by a NUL, then a final NUL).
std::string joinAttributeList(const std::vector<std::string>& entries);

// Case-insensitive ASCII comparison of attribute keys.
bool sameKey(std::string_view a, std::string_view b);

} // namespace odbcdrivers
