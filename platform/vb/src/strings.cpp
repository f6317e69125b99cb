/*
 * Implements the runtime's string functions over UTF-8 text, counting characters rather than
 * bytes. Len counts lead bytes, and byteOffset walks to a character index; Left, Right, Mid and
 * InStr use it to cut by byte. Case mapping decodes each sequence, maps it (ASCII directly, the
 * rest through the C.UTF-8 locale) and re-encodes it, passing bytes that are not UTF-8 through.
 * The rest quotes, trims, splits, joins and formats text for two fixed patterns, raising 5 for bad
 * arguments.
 */
#include "vb/strings.hpp"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <locale.h>

#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/utf8.hpp"

namespace vb {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the character at 0-based index `chars` (clamped to the end).
size_t byteOffset(std::string_view s, int64_t chars) {
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        // Steps over the lead byte and then its continuation bytes. For example, "héllo" with
        // chars 2 gives 3, the offset of the first "l".
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
        --chars;
    }
    return i;
}

locale_t unicodeLocale() {
    // Made once. If the locale cannot be made, it stays 0, and upper and lower then leave
    // characters above ASCII unchanged.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

template <class Map>
std::string mapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(map(static_cast<char32_t>(c)));
            ++i;
            continue;
        }
        // decode moves i past the sequence only when it is well formed; otherwise the else branch
        // copies one byte and advances by hand.
        if (auto cp = utf8::decode(s, i)) {
            utf8::append(out, map(*cp));
        } else {
            out += s[i++];  // a byte that is not UTF-8 passes through unchanged
        }
    }
    return out;
}

char32_t upper(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(ascii::toUpper(static_cast<char>(c)));
    locale_t l = unicodeLocale();
    return l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l)) : c;
}
char32_t lower(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(ascii::toLower(static_cast<char>(c)));
    locale_t l = unicodeLocale();
    return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c;
}

}  // namespace

int64_t Len(std::string_view s) noexcept {
    int64_t n = 0;
    // Every byte that is not a continuation counts as a character, so a stray byte that is not
    // UTF-8 counts as one.
    for (char c : s) n += !isContinuation(static_cast<unsigned char>(c));
    return n;
}

std::string Left(std::string_view s, int64_t count) {
    if (count < 0) raise(err::InvalidCall);
    return std::string(s.substr(0, byteOffset(s, count)));
}

std::string Right(std::string_view s, int64_t count) {
    if (count < 0) raise(err::InvalidCall);
    const int64_t len = Len(s);
    // A count at or beyond the length gives the whole text. A count of 0 cuts at the offset of the
    // end, giving "".
    if (count >= len) return std::string(s);
    return std::string(s.substr(byteOffset(s, len - count)));
}

std::string Mid(std::string_view s, int64_t start) {
    if (start < 1) raise(err::InvalidCall);
    return std::string(s.substr(byteOffset(s, start - 1)));
}

std::string Mid(std::string_view s, int64_t start, int64_t count) {
    if (start < 1 || count < 0) raise(err::InvalidCall);
    const size_t from = byteOffset(s, start - 1);
    const std::string_view rest = s.substr(from);
    return std::string(rest.substr(0, byteOffset(rest, count)));
}

int64_t InStr(std::string_view s, std::string_view find, int64_t start) {
    if (start < 1) raise(err::InvalidCall);
    const size_t from = byteOffset(s, start - 1);
    // A start one past the last character is allowed and finds only the empty text: InStr("abc",
    // "", 4) gives 4, while start 5 gives 0.
    if (start - 1 > Len(s)) return 0;
    if (find.empty()) return start;
    const size_t at = s.find(find, from);
    if (at == std::string_view::npos) return 0;
    // The byte position found is turned back into a 1-based character position; "l" in "héllo" is
    // found at byte 3 and reported as character 3.
    return Len(s.substr(0, at)) + 1;
}

std::string UCase(std::string_view s) { return mapCase(s, upper); }
std::string LCase(std::string_view s) { return mapCase(s, lower); }
std::string foldCase(std::string_view s) {
    // ASCII text (every name the system makes itself) folds byte by byte, as lower() does.
    if (utf8::asciiRun(s, 0) == s.size()) return ascii::toLower(s);
    return LCase(s);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The ASCII prefix compares byte by byte; it folds to itself in length, so the texts are
    // equal folded exactly when the prefixes are and the rests, from the first byte that is not
    // ASCII in either, are.
    size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        // OR-ing the two bytes stops the loop at the first position where either one is not ASCII.
        if (static_cast<unsigned char>(a[i] | b[i]) >= 0x80) break;
        if (ascii::toLower(a[i]) != ascii::toLower(b[i])) return false;
    }
    // One text ended within the ASCII part, and that part matched, so the texts are equal only
    // when both ended there.
    if (i == a.size() || i == b.size()) return a.size() == b.size();
    return foldCase(a.substr(i)) == foldCase(b.substr(i));
}

void appendQuoted(std::string& out, std::string_view text, char quote) {
    out += quote;
    for (size_t from = 0;;) {
        const size_t at = text.find(quote, from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        // Copies up to and including the quote, then adds a second one, so a"b quoted with '"'
        // becomes "a""b".
        out.append(text.substr(from, at + 1 - from));
        out += quote;  // doubled
        from = at + 1;
    }
    out += quote;
}

std::string quoted(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text, quote);
    return out;
}

std::string LTrim(std::string_view s) {
    // Only spaces are trimmed, not tabs or other blanks.
    const size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}
std::string RTrim(std::string_view s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::vector<std::string> Split(std::string_view s, std::string_view delimiter) {
    // An empty text splits into no parts at all, not into one empty part.
    if (s.empty()) return {};
    if (delimiter.empty()) return {std::string(s)};
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t at = s.find(delimiter, from);
        // When no delimiter remains, the rest is taken. For example, "a,,b," split on "," gives
        // "a", "", "b" and "".
        parts.emplace_back(s.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + delimiter.size();
    }
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (const std::string& part : parts) {
        // The delimiter goes before each part but the first, which is recognised by its address.
        if (&part != parts.data()) out += delimiter;
        out += part;
    }
    return out;
}

std::string Environ(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Format(const Variant& value, std::string_view pattern) {
    // Rounds halves to even and pads to three digits after the sign. So 2.5 gives "002", -7 gives
    // "-007" and 1234 stays "1234". -0.4 rounds to negative zero, which is not below 0, so it
    // gives "000".
    if (pattern == "000") {
        const double d = value.toDouble();
        const double r = roundHalfEven(d);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%03.0f", r < 0 ? "-" : "", std::fabs(r));
        return buf;
    }
    if (pattern == "dd-mmm-yyyy") {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        int y, mo, d, h, mi, s;
        // The conversion raises 13, 94 or 6 as toDate does. For example, serial 0 gives
        // "30-Dec-1899".
        value.toDate().toParts(y, mo, d, h, mi, s);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d, months[mo - 1], y);
        return buf;
    }
    raise(err::InvalidCall);
}

}  // namespace vb
