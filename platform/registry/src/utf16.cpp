/*
 * Converts between UTF-8 and UTF-16LE bytes one code point at a time, with vb::utf8 handling the
 * UTF-8 side. Code points above U+FFFF become, or come from, surrogate pairs. Invalid input yields
 * nullopt, never a partial result.
 */
#include "utf16.hpp"

#include <cstdint>

#include "vb/utf8.hpp"

namespace registry::detail {

namespace {

// The low byte comes first, as little-endian order requires.
void putUnit(std::string& out, uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

}  // namespace

std::optional<std::string> utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> cp = vb::utf8::decode(utf8, i);
        if (!cp) return std::nullopt;
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the units D83D (0xF600 >> 10 = 0x3D)
        // and DE00 (0xF600 & 0x3FF = 0x200).
        if (*cp >= 0x10000) {
            putUnit(out, 0xD800 + ((*cp - 0x10000) >> 10));
            putUnit(out, 0xDC00 + ((*cp - 0x10000) & 0x3FF));
        } else {
            putUnit(out, *cp);
        }
    }
    return out;
}

std::optional<std::string> utf16leToUtf8(std::string_view bytes) {
    if (bytes.size() % 2) return std::nullopt;
    auto unitAt = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t cp = unitAt(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a whole unit after it, so bytes i+2 and i+3 must exist.
            if (i + 3 >= bytes.size()) return std::nullopt;
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        vb::utf8::append(out, static_cast<char32_t>(cp));
    }
    return out;
}

}  // namespace registry::detail
