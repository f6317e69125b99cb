#pragma once
// The spelling of temporary names (temporary.hpp), shared by the writer and the recovery.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/temporary.hpp"

namespace files::names {

inline constexpr std::string_view kMarker = ".tmp-";
inline constexpr std::size_t kRandomLength = 12;
inline constexpr std::size_t kCodeLength = 13;  // 64 bits, five to a character
inline constexpr std::size_t kUuidLength = 36;  // the suffix temporaries once had

// `value`'s low 5 * `length` bits in the characters [0-9a-v].
std::string code(std::uint64_t value, std::size_t length);

// "." + target + ".tmp-" + `random`.
std::string unswapped(std::string_view target, std::string_view random);
// The name of the temporary `name` (unswapped) once it carries a swap record.
std::string withSwapRecord(std::string_view name, TemporaryName::SwapRecord record);

std::optional<TemporaryName> parse(std::string_view entryName);

}  // namespace files::names
