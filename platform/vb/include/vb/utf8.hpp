#pragma once
// The one UTF-8 codec of the system: strict decoding (no overlong forms, no surrogates,
// nothing above U+10FFFF) and encoding of code points.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vb::utf8 {

// The code point of the well-formed sequence at s[i], advancing i past it; nullopt (i
// unchanged) when no well-formed sequence starts there.
std::optional<char32_t> decode(std::string_view s, std::size_t& i) noexcept;

// Appends the encoding of `cp` (a scalar value) to `out`.
void append(std::string& out, char32_t cp);

bool isValid(std::string_view s) noexcept;

// The length of the run of ASCII bytes (below 0x80) that starts at s[i]; 0 when s[i] is not
// ASCII or i is at the end. Text is mostly ASCII, so the run is taken eight bytes at a time.
std::size_t asciiRun(std::string_view s, std::size_t i) noexcept;

}  // namespace vb::utf8
