#pragma once
// The plain text replace that both the record library and the program use (header-only, so the
// program carries it without linking the library): every occurrence of `find`, scanned from the
// left, is replaced once; the replacement is never rescanned and occurrences do not overlap ("aaa"
// with "aa" -> "b" gives "ba"). Positions are native sizes (no 16-bit limit). Matching is byte-exact
// on UTF-8, which for valid UTF-8 is character-exact: an encoded character can only match at a
// character boundary. An empty `find` returns the text unchanged.

#include <string>
#include <string_view>

namespace tessadeck {

inline std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    if (find.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        from = at + find.size();
    }
    result.append(text, from, std::string_view::npos);
    return result;
}

}  // namespace tessadeck
