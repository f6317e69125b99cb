#pragma once
// The line level of vCard: content lines, value escaping, folding and base64.
// A content line is "[group.]NAME[;param...]:value"; a long line is folded into physical
// lines of at most 75 octets, each continuation beginning with one blank.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contactstore::vcard {

struct ContentLine {
    std::string physical;  // the line exactly as read: its physical lines joined by CR LF
    std::string group;     // "" when the line has none
    std::string name;      // the property name in upper case
    std::string params;    // the parameter text as written, with its leading ';' ("" for none)
    std::string value;     // the value as written (still escaped), unfolded

    // The values of parameter `paramName` (letter case ignored), unquoted, split at commas.
    // Parameters written bare (";WORK", an older form) count as TYPE values.
    std::vector<std::string> paramValues(std::string_view paramName) const;
    // The TYPE values in upper case.
    std::vector<std::string> types() const;
    bool operator==(const ContentLine&) const = default;
};

// Parses one unfolded line; nothing when it is not a content line (no name, no ':').
// `physical` is kept as the line's text for writing it back unchanged.
std::optional<ContentLine> parseContentLine(std::string_view logical, std::string physical);

// Escapes a text value: backslash, comma, semicolon and line feed.
std::string escapeText(std::string_view text);
// The same, appended to `out`.
void appendEscapedText(std::string& out, std::string_view text);
// Undoes the escapes of a text value ("\n" and "\N" give a line feed); an unknown escape is kept as written.
std::string unescapeText(std::string_view raw);
// Splits a raw value at every `separator` that is not escaped; the parts stay escaped.
std::vector<std::string> splitUnescaped(std::string_view raw, char separator);

// The longest physical line; a logical line no longer than this is its own physical line.
inline constexpr std::size_t kMaxLineOctets = 75;

// Folds one logical line into physical lines of at most kMaxLineOctets joined by CR LF, never
// splitting a UTF-8 sequence.
std::string foldLine(std::string_view logical);

std::string encodeBase64(std::string_view bytes);
// Nothing when `text` is not base64 (blanks are ignored).
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace contactstore::vcard
