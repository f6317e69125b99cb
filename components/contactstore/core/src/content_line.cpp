/*
 * Reads and writes the parts of vCard content lines. It splits a logical line into group, name,
 * raw parameter text and raw value, and reads parameter values with quotes respected. It also
 * escapes and unescapes text values, folds long lines at UTF-8 boundaries, and encodes and decodes
 * Base64. Parameter text stays unsplit in the ContentLine, so paramValues and types parse it again
 * on each call.
 */
#include "contactstore/content_line.hpp"

#include <algorithm>
#include <array>

#include "vb/ascii.hpp"

namespace contactstore::vcard {
namespace {

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The first `c` in `text` from `from` on that is outside double quotes; npos when there is none.
std::size_t findUnquoted(std::string_view text, char c, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        // Each '"' flips the quoted state, so an unbalanced quote hides every later `c`.
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == c && !quoted) return i;
    }
    return std::string_view::npos;
}

// Splits parameter text ";A=x,y;B="q;r"" into its parameters, respecting quotes.
std::vector<std::string_view> splitParams(std::string_view params) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0; start < params.size();) {
        // npos is clamped to the end so the last parameter runs to the end of the text. Empty
        // pieces are dropped, so ";TYPE=home;PREF=1" gives "TYPE=home" and "PREF=1".
        const std::size_t end = std::min(findUnquoted(params, ';', start), params.size());
        if (end > start) out.push_back(params.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> splitParamValues(std::string_view values) {
    std::vector<std::string> out;
    // Unlike splitParams, empty pieces are kept: "a,,b" gives three values and "" gives one empty
    // value. Quotes are removed from each piece only after the split.
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(findUnquoted(values, ',', start), values.size());
        std::erase(out.emplace_back(values.substr(start, end - start)), '"');
        if (end == values.size()) return out;
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> ContentLine::paramValues(std::string_view paramName) const {
    std::vector<std::string> out;
    const bool wantType = vb::ascii::equalsIgnoringCase(paramName, "TYPE");
    for (std::string_view p : splitParams(params)) {
        const std::size_t eq = p.find('=');
        // A parameter with no '=' counts as a bare TYPE value, so ";HOME;TYPE=work" gives HOME and
        // work for TYPE and nothing for any other name.
        if (eq == std::string_view::npos) {
            if (wantType) out.emplace_back(p);
            continue;
        }
        // The parameter name is compared ignoring case, and every matching parameter adds its
        // values in order.
        if (!vb::ascii::equalsIgnoringCase(p.substr(0, eq), paramName)) continue;
        for (std::string& v : splitParamValues(p.substr(eq + 1))) out.push_back(std::move(v));
    }
    return out;
}

std::vector<std::string> ContentLine::types() const {
    // TYPE="voice,home" is a list too (a common form of vCard 4.0).
    std::vector<std::string> out;
    for (const std::string& value : paramValues("TYPE")) {
        // paramValues keeps a quoted list whole with its quotes removed, so this second split is
        // what breaks it up: TYPE="voice,home" gives "voice,home", then VOICE and HOME.
        for (std::string& t : splitParamValues(value)) out.push_back(vb::ascii::toUpper(t));
    }
    return out;
}

std::optional<ContentLine> parseContentLine(std::string_view logical, std::string physical) {
    std::size_t i = 0;
    while (i < logical.size() && (isNameChar(logical[i]) || logical[i] == '.')) ++i;
    const std::string_view nameText = logical.substr(0, i);
    if (nameText.empty() || nameText.front() == '.' || nameText.back() == '.') return std::nullopt;
    // Parameters run to the first ':' outside quotes.
    const std::size_t colon = findUnquoted(logical, ':', i);
    if (colon == std::string_view::npos) return std::nullopt;
    // Only ';' or ':' may follow the name: "TEL x:1" is rejected because the character after the
    // name is a space.
    if (colon != i && logical[i] != ';') return std::nullopt;

    ContentLine line;
    line.physical = std::move(physical);
    const std::size_t dot = nameText.rfind('.');
    if (dot != std::string_view::npos) {
        line.group = std::string(nameText.substr(0, dot));
        line.name = vb::ascii::toUpper(nameText.substr(dot + 1));
    } else {
        line.name = vb::ascii::toUpper(nameText);
    }
    // The parameter text keeps its leading ';', and splitParams drops the empty piece before it.
    line.params = std::string(logical.substr(i, colon - i));
    // The value stays escaped; unescapeText or splitUnescaped decode it as the property needs.
    line.value = std::string(logical.substr(colon + 1));
    return line;
}

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedText(out, text);
    return out;
}

namespace {

// The escape letter of each byte that a text value escapes, 0 for the others.
constexpr std::array<char, 256> kEscapeLetter = [] {
    std::array<char, 256> letters{};
    letters[static_cast<unsigned char>('\\')] = '\\';
    letters[static_cast<unsigned char>(',')] = ',';
    letters[static_cast<unsigned char>(';')] = ';';
    letters[static_cast<unsigned char>('\n')] = 'n';
    return letters;
}();

}  // namespace

void appendEscapedText(std::string& out, std::string_view text) {
    // Runs without a character to escape are copied whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char escaped = kEscapeLetter[static_cast<unsigned char>(text[i])];
        if (escaped == 0) continue;
        // Each escape first copies the plain run before it: "a,b" appends "a", then "\,", and the
        // loop's tail appends "b".
        out.append(text.data() + from, i - from);
        out += '\\';
        out += escaped;
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

std::string unescapeText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash at the very end has nothing to escape and is kept as is.
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const char next = raw[++i];
        switch (next) {
            case '\\':
            case ',':
            case ';':
            case ':': out += next; break;
            case 'n':
            case 'N': out += '\n'; break;
            // An unknown escape keeps its backslash, so "\t" stays two characters.
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

std::vector<std::string> splitUnescaped(std::string_view raw, char separator) {
    // Escapes are left in the parts for later unescaping, so "a\;b;c" split on ';' gives "a\;b"
    // and "c". Empty input gives one empty part.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            parts.back() += c;
            parts.back() += raw[++i];
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string foldLine(std::string_view logical) {
    std::string out;
    // Each fold adds three bytes ("\r\n "), reserved here at about one fold per 70 bytes.
    out.reserve(logical.size() + logical.size() / 70 * 3);
    std::size_t pos = 0;
    // Continuation lines get one byte less room, because their leading space counts toward the
    // limit.
    std::size_t room = kMaxLineOctets;
    while (logical.size() - pos > room) {
        std::size_t cut = pos + room;
        // Step back to the start of a UTF-8 sequence so that no character is split.
        while (cut > pos && (static_cast<unsigned char>(logical[cut]) & 0xC0) == 0x80) --cut;
        // If every byte back to pos is a continuation byte, the cut returns to room so that the
        // loop still moves forward.
        if (cut == pos) cut = pos + room;  // not UTF-8 at all: split anyway
        out.append(logical.substr(pos, cut - pos));
        out += "\r\n ";
        pos = cut;
        room = kMaxLineOctets - 1;
    }
    out.append(logical.substr(pos));
    return out;
}

std::string encodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every three input bytes become four characters, rounded up.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        // One byte left over gives two characters and "==", two bytes left over give three
        // characters and "=".
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') { padding = true; continue; }
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        else return std::nullopt;
        // Padding may only end the text, though blanks after it are still skipped.
        if (padding) return std::nullopt;  // data after padding
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        // A byte comes out as soon as eight bits are gathered, and fewer than eight leftover bits
        // are dropped: "QQ==" gathers 12 bits, gives "A" and drops 4.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace contactstore::vcard
