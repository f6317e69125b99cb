#pragma once
// Text helpers for UTF-8 values: validity, case folding for comparisons, ASCII upper case.

#include <string>
#include <string_view>

namespace contactstore {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view s);

// Lower-cases `s` for comparisons that ignore letter case. Folds ASCII, Latin-1, Latin
// Extended-A, basic Greek (final sigma to sigma) and basic Cyrillic; other characters,
// and any byte that is not part of well-formed UTF-8, pass through unchanged. It maps
// code point to code point, so it never changes a string's length in characters
// (no "ss" for sharp s).
std::string foldCase(std::string_view s);

std::string upperAscii(std::string_view s);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace contactstore
