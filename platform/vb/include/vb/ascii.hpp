#pragma once
// Letter case of ASCII text, whatever the locale: names the system compares without regard to case
// (SQL keywords and column names, registry keys, property and member names, vCard names and
// parameters) are ASCII by definition. Only 'A'..'Z' and 'a'..'z' fold; every other byte compares
// as it is. Text that may hold any character is compared through vb::foldCase (vb/strings.hpp).

#include <cstddef>
#include <string>
#include <string_view>

namespace vb::ascii {

constexpr char toLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// a and b are the same text once ASCII letters are folded. Names are nearly always written as
// declared, so a byte is folded only where the bytes differ; the result is the folded texts' one.
[[gnu::always_inline]] constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    if (std::char_traits<char>::compare(a.data(), b.data(), a.size()) == 0) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && toLower(a[i]) != toLower(b[i])) return false;
    }
    return true;
}

// A blank between words and around values: a space or a tab.
constexpr bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }
constexpr std::string_view trimBlanks(std::string_view s) noexcept {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// s begins with prefix, ASCII letters folded.
constexpr bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) noexcept {
    return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

inline std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toLower(c);
    return out;
}
inline std::string toUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toUpper(c);
    return out;
}

}  // namespace vb::ascii
