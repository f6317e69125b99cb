/*
 * Escapes a log text in one pass: each well-formed UTF-8 sequence is decoded, copied unchanged
 * when printable, and otherwise replaced by a plain ASCII escape; a byte that does not decode is
 * escaped on its own.
 */
#include "log/log_text.hpp"

#include <cstdio>
#include <optional>

#include "vb/utf8.hpp"

namespace merrorhandler {

namespace {

bool isBidirectionalControl(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

bool isEscapedCodePoint(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           isBidirectionalControl(cp);
}

void appendByteEscape(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

void appendCodePointEscape(std::string& out, char32_t cp) {
    char text[11];  // room for any char32_t, so optimised builds see no truncation
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(cp));
    out += text;
}

}  // namespace

std::string EscapeLogText(std::string_view text) {
    std::string out;
    // Printable text copies byte for byte, so the input size is the usual minimum; each escape
    // only grows the string.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> cp = vb::utf8::decode(text, i);
        if (!cp) {
            // The bad byte is escaped and stepped over alone, so decoding restarts at the next
            // byte; Latin-1 0xE9 gives "\xE9".
            appendByteEscape(out, static_cast<unsigned char>(text[i]));
            ++i;
        } else if (*cp == '\\') {
            out += "\\\\";
        } else if (!isEscapedCodePoint(*cp)) {
            out.append(text.substr(start, i - start));
        } else if (*cp < 0x80) {
            appendByteEscape(out, static_cast<unsigned char>(*cp));
        } else {
            appendCodePointEscape(out, *cp);
        }
    }
    return out;
}

}  // namespace merrorhandler
