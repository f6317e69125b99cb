#pragma once
// Reading of ODBC installer attribute lists: "key=value" entries, each ended by a NUL, the list
// ended by a further NUL.

#include <string>
#include <vector>

namespace odbcdrivers {

// The entries of a NUL-separated, double-NUL-terminated list, in order. `list` may be null
// (no entries).
std::vector<std::string> splitAttributeList(const char* list);

// Builds such a list from entries (each followed by a NUL, then a final NUL).
std::string joinAttributeList(const std::vector<std::string>& entries);

} // namespace odbcdrivers
