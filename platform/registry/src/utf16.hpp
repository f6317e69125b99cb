#pragma once
// UTF-8 <-> UTF-16LE byte conversion for the registry file's hex(1) string form.

#include <optional>
#include <string>
#include <string_view>

namespace registry::detail {

// nullopt when `utf8` is not valid UTF-8.
std::optional<std::string> utf8ToUtf16le(std::string_view utf8);

// nullopt when `bytes` is not valid UTF-16LE (odd length, unpaired surrogate).
std::optional<std::string> utf16leToUtf8(std::string_view bytes);

}  // namespace registry::detail
