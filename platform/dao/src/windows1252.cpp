/*
 * Decodes Windows-1252 text into UTF-8, one character for each byte, through a table for
 * 0x80-0x9F. Valid UTF-8 passes unchanged.
 */
#include "windows1252.hpp"

#include "vb/utf8.hpp"

namespace dao {
namespace {

// The characters of 0x80 to 0x9F; the undefined five keep their own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    // ASCII stays one byte and the rest take two or three, so 1.5 times the size is a first guess.
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Below 0x80 the byte is copied. From 0xA0 its value is the code point, so 0xE9 becomes
        // U+00E9 in two bytes.
        if (byte < 0x80) out += c;
        else if (byte < 0xA0) vb::utf8::append(out, kHighControls[byte - 0x80]);
        else vb::utf8::append(out, byte);
    }
    return out;
}

std::string utf8OrWindows1252(std::string text) {
    // Valid UTF-8 passes unchanged. Any other value is decoded as a whole.
    if (vb::utf8::isValid(text)) return text;
    return windows1252ToUtf8(text);
}

}  // namespace dao
