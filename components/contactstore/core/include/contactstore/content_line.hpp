#pragma once
// The line level of vCard: content lines, value escaping, folding and base64.
// A content line is "[group.]NAME[;param...]:value"; a long line is folded into physical
// lines of at most 75 octets, each continuation beginning with one blank.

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
    bool hasType(std::string_view upperType) const;
    // Calls use(type) for each TYPE value, the values and order of types(), without building
    // the list: for the checks made on every line read.
    template <class F>
    void forEachType(F&& use) const;
};

namespace detail {

// The TYPE values one parameter (";" not included) contributes to ContentLine::types(), each
// upper-cased into `token` and passed to `use`. A bare parameter is split at commas outside
// quotes; the value of TYPE= at every comma (its quoted values are lists too); quotes go.
template <class F>
void forEachTypeOfParam(std::string_view param, std::string& token, F& use) {
    const std::size_t eq = param.find('=');
    const bool bare = eq == std::string_view::npos;
    if (!bare) {
        const std::string_view key = param.substr(0, eq);
        if (key.size() != 4) return;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = key[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != "TYPE"[i]) return;
        }
    }
    const std::string_view values = bare ? param : param.substr(eq + 1);
    token.clear();
    bool quoted = false;
    for (const char c : values) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && (!bare || !quoted)) {
            use(std::string_view(token));
            token.clear();
        } else {
            token += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    use(std::string_view(token));
}

}  // namespace detail

template <class F>
void ContentLine::forEachType(F&& use) const {
    std::string token;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] == '"') quoted = !quoted;
        if (i == params.size() || (params[i] == ';' && !quoted)) {
            if (i > start) detail::forEachTypeOfParam(std::string_view(params).substr(start, i - start), token, use);
            start = i + 1;
        }
    }
}

// Parses one unfolded line; nothing when it is not a content line (no name, no ':').
// `physical` is kept as the line's text for writing it back unchanged.
std::optional<ContentLine> parseContentLine(std::string_view logical, std::string physical);

// Escapes a text value: backslash, comma, semicolon and line feed.
std::string escapeText(std::string_view text);
// The same, appended to `out`.
void appendEscapedText(std::string& out, std::string_view text);
// Undoes the escapes of a text value ("\n" and "\N" give a line feed); an unknown escape
// is kept as written.
std::string unescapeText(std::string_view raw);
// Splits a raw value at every `separator` that is not escaped; the parts stay escaped.
std::vector<std::string> splitUnescaped(std::string_view raw, char separator);

// Folds one logical line into physical lines of at most 75 octets joined by CR LF, never
// splitting a UTF-8 sequence.
std::string foldLine(std::string_view logical);

std::string encodeBase64(std::string_view bytes);
// Nothing when `text` is not base64 (blanks are ignored).
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace contactstore::vcard
