// The text of a log line (program/modules/log, EscapeLogText). Input: any bytes, logged as one
// text. Every input gives one line of valid UTF-8 holding no raw control character (C0, DEL,
// C1, the line and paragraph separators) and no bidirectional control; a text without any of
// those, without a backslash and in valid UTF-8 comes out unchanged; and reading the escapes
// back gives the input's bytes, so no text imitates an escape.

#include <optional>

#include "fuzz_support.hpp"
#include "log/log_text.hpp"
#include "vb/utf8.hpp"

namespace {

bool isBidirectionalControl(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

bool isSpecial(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           isBidirectionalControl(cp) || cp == '\\';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `n` upper-case hex digits at logged[i], or nullopt.
std::optional<unsigned> hexAt(std::string_view logged, std::size_t i, std::size_t n) {
    if (i + n > logged.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int d = hexDigit(logged[i + k]);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

// The bytes a logged text stands for: "\\" a backslash, "\xHH" a byte, "\uHHHH" a code point in
// UTF-8. nullopt for a backslash that begins none of these.
std::optional<std::string> unescape(std::string_view logged) {
    std::string out;
    for (std::size_t i = 0; i < logged.size();) {
        if (logged[i] != '\\') {
            out += logged[i++];
            continue;
        }
        if (i + 1 >= logged.size()) return std::nullopt;
        const char kind = logged[i + 1];
        if (kind == '\\') {
            out += '\\';
            i += 2;
        } else if (const auto byte = kind == 'x' ? hexAt(logged, i + 2, 2) : std::nullopt) {
            out += static_cast<char>(*byte);
            i += 4;
        } else if (const auto cp = kind == 'u' ? hexAt(logged, i + 2, 4) : std::nullopt) {
            vb::utf8::append(out, static_cast<char32_t>(*cp));
            i += 6;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const std::string logged = merrorhandler::EscapeLogText(input);
    fuzz::require(vb::utf8::isValid(logged), "the logged text is not valid UTF-8");
    for (std::size_t i = 0; i < logged.size();) {
        const std::optional<char32_t> cp = vb::utf8::decode(logged, i);
        fuzz::require(cp.has_value(), "the logged text cannot be decoded");
        fuzz::require(*cp == '\\' || !isSpecial(*cp), "a control or bidirectional character is logged raw");
    }
    const std::optional<std::string> back = unescape(logged);
    fuzz::require(back.has_value(), "a backslash in the logged text begins no escape");
    fuzz::require(*back == input, "the escapes do not read back as the text logged");

    bool plain = vb::utf8::isValid(input);
    for (std::size_t i = 0; plain && i < input.size();) plain = !isSpecial(*vb::utf8::decode(input, i));
    if (plain) fuzz::require(logged == input, "a text without specials was changed");
}
