/*
 * Strict UTF-8 decoding and encoding. decode reads one sequence and refuses malformed ones.
 * isValid skips ASCII runs with asciiRun and decodes each sequence between them. append writes a
 * code point's bytes.
 */
#include "vb/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace vb::utf8 {

std::optional<char32_t> decode(std::string_view s, std::size_t& i) noexcept {
    if (i >= s.size()) return std::nullopt;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    char32_t smallest;
    // The lead byte gives the length and its payload bits. Continuation bytes (10xxxxxx) and bytes
    // from 0xF8 up are not leads.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + length > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below smallest 0x80), surrogates and values past
    // U+10FFFF. i moves only once all checks pass.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += length;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isValid(std::string_view s) noexcept {
    for (std::size_t i = 0; i < s.size();) {
        i += asciiRun(s, i);
        if (i < s.size() && !decode(s, i)) return false;
    }
    return true;
}

std::size_t asciiRun(std::string_view s, std::size_t i) noexcept {
    const std::size_t from = i;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes from any alignment, and the mask tests the top bit of each
        // one.
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i - from;
}

}  // namespace vb::utf8
