/*
 * Turns bytes into lowercase hexadecimal and reads such text back, refusing malformed input.
 */
#include "files/hex.hpp"

#include <charconv>

namespace files {

std::string hexOf(std::span<const std::byte> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    // High nibble first: the byte 0x3c becomes "3c".
    for (const std::byte b : bytes) hex.append({kHex[std::to_integer<unsigned>(b) >> 4], kHex[std::to_integer<unsigned>(b) & 15]});
    return hex;
}

std::optional<std::string> bytesOfHex(std::string_view hex) {
    // Text of odd length cannot be whole bytes.
    if (hex.size() % 2) return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* const end = hex.data() + 2 * i + 2;
        // Both characters of each pair must be consumed; any character that is not a hexadecimal
        // digit (either case) refuses the whole text.
        if (std::from_chars(end - 2, end, reinterpret_cast<unsigned char&>(bytes[i]), 16).ptr != end) return std::nullopt;
    }
    return bytes;
}

}  // namespace files
