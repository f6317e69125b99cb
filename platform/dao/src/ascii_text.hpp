#pragma once
// Character classes and keyword comparison for reading SQL text. They look at ASCII only,
// whatever the process's locale, so a statement reads the same everywhere; a byte with the
// high bit set (any byte of a multi-byte character) counts as a letter of a name.

#include <cstddef>
#include <string_view>

namespace dao::jet::ascii {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A letter, digit, '_' or high byte: what names and keywords are made of. Callers that take
// further characters into a word ('$' in SQLite's names) add them themselves.
constexpr bool isWordChar(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return (lower >= 'a' && lower <= 'z') || isDigit(c) || c == '_' || (static_cast<unsigned char>(c) & 0x80);
}

// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `a` equals `upper`, ASCII letters of `a` compared without case. `upper` must be written in
// upper case (a keyword); no other character is folded.
constexpr bool equalsNoCase(std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace dao::jet::ascii
