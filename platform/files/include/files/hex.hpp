#pragma once
// Bytes as hexadecimal text and back, the form Tessaline's files keep keys, salts and hashes in.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace files {

// Two lowercase hexadecimal digits for each of `bytes`.
std::string hexOf(std::span<const std::byte> bytes);

// The bytes `hex` spells, two digits (of either case) each; nullopt when it is anything else.
std::optional<std::string> bytesOfHex(std::string_view hex);

}  // namespace files
