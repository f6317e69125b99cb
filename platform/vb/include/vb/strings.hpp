#pragma once
// String helpers over UTF-8 text that count characters (code points), as the runtime counts
// its characters, and never split one. Positions are 1-based, as in the runtime.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vb/variant.hpp"

namespace vb {

int64_t Len(std::string_view s) noexcept;
std::string Left(std::string_view s, int64_t count);           // count < 0 raises 5
std::string Right(std::string_view s, int64_t count);          // count < 0 raises 5
std::string Mid(std::string_view s, int64_t start);            // start < 1 raises 5
std::string Mid(std::string_view s, int64_t start, int64_t count);
// Binary compare; 0 when absent; `find` empty gives `start`; start < 1 raises 5.
int64_t InStr(std::string_view s, std::string_view find, int64_t start = 1);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
std::string Trim(std::string_view s);   // blanks (U+0020) only
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// The parts between the delimiters, empty ones included; none for the empty text, the whole
// text for an empty delimiter.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter);
// The parts with `delimiter` between each two: what Split takes apart, put together again.
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);

// Case-folded form for comparing texts without regard to letter case: the system's one folding for
// text that may hold any character (names the system makes itself are ASCII: vb/ascii.hpp).
std::string foldCase(std::string_view s);
// foldCase(a) == foldCase(b), without folding ASCII text.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// `text` between two `quote` characters, each `quote` within it doubled: a string literal as the
// runtime writes one, and a SQL text ('...') or name ("...").
std::string quoted(std::string_view text, char quote);
void appendQuoted(std::string& out, std::string_view text, char quote);

// The value of the environment variable `name`, "" when it is not set (Environ).
std::string Environ(const char* name);

// Format for the patterns the system uses: "000" (zero-padded whole number) and
// "dd-mmm-yyyy" (English month abbreviations). Other patterns raise 5.
std::string Format(const Variant& value, std::string_view pattern);

}  // namespace vb
