/*
 * Turns registry text into a Hive and back again. Parser reads the text one trimmed line at a
 * time. It skips blank lines and comments and requires the header first. A bracketed line picks a
 * key, or deletes one, and makes it the current key. Each value line then sets or removes a value
 * on that key. Quoted strings are unescaped, and typed values keep their raw text. hex(1) data is
 * decoded from UTF-16LE into a plain string. formatRegText writes such a string back quoted, or as
 * hex(1) again when it holds CR, LF or NUL.
 */
#include "reg_text.hpp"

#include "registry/registry.hpp"
#include "utf16.hpp"
#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

#include <optional>

namespace registry::detail {

namespace {

// Compared exactly, letter case included, against the first line that is neither blank nor a
// comment.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kStringHexType = "hex(1)";

// Only these five names may start a key line; the hive stores the spelling from this table, not
// the file's.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// The file's name for a root, in its canonical spelling; nullptr for an unknown name.
const char* canonicalRootName(std::string_view name) {
    // For example, "hkey_local_machine" matches and yields the table's "HKEY_LOCAL_MACHINE".
    for (const char* root : kRootNames)
        if (vb::ascii::equalsIgnoringCase(root, name)) return root;
    return nullptr;
}

// Stripping '\r' here lets a file with CR LF line ends parse like one with LF, since nextLine
// splits on '\n' only.
std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return trimEnd(s);
}

// Reads the file line by line and raises the damaged-file error with the current line number.
class Parser {
public:
    // A UTF-8 byte order mark is skipped so the header comparison starts at the header's first
    // letter; text_ and fileName_ only refer to the caller's data, which must outlive the Parser.
    Parser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {
        if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    }

    // A text with no header line at all, only blanks and comments, yields an empty hive without an
    // error, because the header is checked only when some other line arrives.
    Hive run() {
        std::string_view line;
        bool headerSeen = false;
        while (nextLine(line)) {
            // A ';' counts as a comment only as the first non-blank character; after a value it is
            // part of the line.
            if (line.empty() || line.front() == ';') continue;
            if (!headerSeen) {
                if (line != kHeader) fail("expected the header line \"" + std::string(kHeader) + "\"");
                headerSeen = true;
            } else if (line.front() == '[') {
                section(line);
            } else if (line.front() == '@' || line.front() == '"') {
                valueLine(line);
            } else {
                fail("not a key, a value or a comment");
            }
        }
        return std::move(hive_);
    }

private:
    // Every physical line counts, blank and continuation lines included, so messages name the
    // file's own line numbers; a final '\n' leaves pos_ at the end and adds no extra empty line.
    bool nextLine(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = trim(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    [[noreturn]] void fail(const std::string& why) const {
        vb::RaiseError(err::DamagedFile, kErrorSource,
                       "The registry file \"" + fileName_ + "\" is damaged at line " +
                           std::to_string(lineNumber_) + ": " + why);
    }

    // Example: "[-HKEY_CURRENT_USER\Software\X]" gives the path {HKEY_CURRENT_USER, Software, X},
    // removes that tree and clears current_; "[]" fails as an unknown root.
    void section(std::string_view line) {
        if (line.size() < 2 || line.back() != ']') fail("a key line must end with \"]\"");
        std::string_view inner = line.substr(1, line.size() - 2);
        const bool deletion = inner.starts_with('-');
        if (deletion) inner.remove_prefix(1);

        KeyPath path;
        size_t start = 0;
        while (true) {
            size_t slash = inner.find('\\', start);
            // A length of npos takes the rest of the text as the last part.
            std::string_view part = inner.substr(start, slash == std::string_view::npos ? slash : slash - start);
            if (path.empty()) {
                const char* root = canonicalRootName(part);
                if (!root) fail("unknown root key \"" + std::string(part) + "\"");
                path.emplace_back(root);
            } else {
                if (part.empty()) fail("empty key name");
                if (!isValidKeyName(part)) fail("a key name holds a control character");
                path.emplace_back(part);
            }
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        if (deletion) {
            hive_.removeTree(path);
            current_ = nullptr;
        } else {
            current_ = &hive_.create(path);
        }
        // This is set for deletion sections too, so values after a [-key] line pass the first-key
        // check and are then dropped.
        inSection_ = true;
    }

    void valueLine(std::string_view line) {
        if (!inSection_) fail("a value before the first key");
        size_t pos = 0;
        std::string name;
        // '@' is the default value, whose name stays empty.
        if (line.front() == '@') {
            pos = 1;
        } else {
            name = quoted(line, pos);
        }
        skipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != '=') fail("expected \"=\" after the value name");
        ++pos;
        skipBlanks(line, pos);
        std::string_view rest = line.substr(pos);

        // ("name"=-) removes the value from the current key, and does nothing under a deletion
        // section.
        if (rest == "-") {
            if (current_) current_->removeValue(name);
            return;
        }
        Value value{std::move(name), {}, {}};
        if (rest.starts_with('"')) {
            size_t at = 0;
            value.data = quoted(rest, at);
            // Only blanks may follow the closing quote.
            if (!trim(rest.substr(at)).empty()) fail("text after the closing quote");
            // Written back, such a value would be lost; a file holding one is never rewritten.
            if (!isWritableString(value.data)) fail("a value holding a carriage return or NUL is not UTF-8 text");
        } else {
            typedValue(rest, value);
        }
        // Values under a [-key] section are dropped, as the format does.
        if (current_) current_->setValue(std::move(value));
    }

    // The type is lowered and limited to letters, digits and parentheses: "DWORD:00000001" gives
    // type "dword" and data "00000001".
    void typedValue(std::string_view rest, Value& value) {
        size_t colon = rest.find(':');
        if (colon == 0 || colon == std::string_view::npos) fail("expected a quoted string or a type and \":\"");
        value.type = vb::ascii::toLower(rest.substr(0, colon));
        for (char c : value.type)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')'))
                fail("unknown value type \"" + std::string(rest.substr(0, colon)) + "\"");
        // A line whose text ends in a backslash continues on the next. Blanks before that
        // backslash, or left at the end by an empty last line, are layout, not data: the data
        // keeps neither, so a value written back as one line reads back the same.
        std::string raw(trim(rest.substr(colon + 1)));
        std::string_view more;
        // Example: "hex:01,02, \" followed by the line "  03" gives "01,02," after trimming, then
        // "01,02,03".
        while (!raw.empty() && raw.back() == '\\') {
            raw.pop_back();
            if (!nextLine(more)) fail("the value continues past the end of the file");
            raw.resize(trimEnd(raw).size());
            raw += more;  // trimmed by nextLine, so the joined text ends without a blank too
        }
        value.data = std::move(raw);
        // hex(1) becomes an ordinary string value with its type cleared, so readers get it like a
        // quoted string.
        if (value.type == kStringHexType) {
            value.type.clear();
            value.data = decodeHexString(value.data);
        }
    }

    // Each comma-separated item must be exactly two hex digits; "41,00,42,00,00,00" gives the
    // bytes A, 0, B, 0, 0, 0, then "AB" plus one NUL, and that one terminator is dropped. A
    // trailing comma ends the loop quietly.
    std::string decodeHexString(std::string_view raw) {
        std::string bytes;
        size_t i = 0;
        while (i < raw.size()) {
            size_t comma = raw.find(',', i);
            std::string_view pair = trim(raw.substr(i, comma == std::string_view::npos ? comma : comma - i));
            if (pair.size() != 2 || !isxdigit(static_cast<unsigned char>(pair[0])) ||
                !isxdigit(static_cast<unsigned char>(pair[1])))
                fail("bad byte \"" + std::string(pair) + "\" in hex data");
            // stoi cannot fail here, because both characters were checked as hex digits.
            bytes += static_cast<char>(std::stoi(std::string(pair), nullptr, 16));
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        }
        std::optional<std::string> text = utf16leToUtf8(bytes);
        if (!text) fail("hex(1) data is not UTF-16 text");
        if (!text->empty() && text->back() == '\0') text->pop_back();
        return std::move(*text);
    }

    static void skipBlanks(std::string_view line, size_t& pos) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    }

    // The quoted text starting at `pos`, unescaped; leaves `pos` after the closing quote.
    std::string quoted(std::string_view line, size_t& pos) {
        // Only backslash and quote may be escaped; a backslash at the very end of the line leaves
        // the loop and fails as a missing closing quote.
        std::string out;
        for (size_t i = pos + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                pos = i + 1;
                return out;
            }
            if (c == '\\') {
                if (++i >= line.size()) break;
                if (line[i] != '\\' && line[i] != '"')
                    fail(std::string("unknown escape \"\\") + line[i] + "\" (write a backslash as \"\\\\\")");
                c = line[i];
            }
            out += c;
        }
        fail("missing closing quote");
    }

    std::string_view text_;
    const std::string& fileName_;
    size_t pos_ = 0;
    size_t lineNumber_ = 0;
    Hive hive_;
    // Null before the first key line and after a deletion line; values are then not stored.
    Key* current_ = nullptr;
    bool inSection_ = false;
};

// The inverse of quoted: only backslash and the quote get a backslash.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// The view is built with length 3 so that the NUL is part of the searched set.
bool needsHexForm(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Two zero bytes form the UTF-16 terminator that decodeHexString drops again; "a\n" is written as
// hex(1):61,00,0a,00,00,00.
void appendHexString(std::string& out, std::string_view text) {
    // Every string value in a hive passed isWritableString, as the reader and the writer check.
    std::string bytes = utf8ToUtf16le(text).value_or(std::string());
    bytes.append(2, '\0');
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kStringHexType;
    out += ':';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
}

}  // namespace

Hive parseRegText(std::string_view text, const std::string& fileName) {
    return Parser(text, fileName).run();
}

// Text without CR, LF or NUL is always writable, because it is written quoted; any other text must
// convert to UTF-16LE.
bool isWritableString(std::string_view text) { return !needsHexForm(text) || utf8ToUtf16le(text).has_value(); }

// Keys are written in the order hive.keys() yields them, each followed by its values and a blank
// line, keys without values included. Typed values go on one line, because continued lines were
// joined when read.
std::string formatRegText(const Hive& hive) {
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& [collation, key] : hive.keys()) {
        out += '[' + vb::Join(key.path, "\\") + "]\n";
        for (const Value& value : key.values) {
            if (value.name.empty()) {
                out += '@';
            } else {
                appendQuoted(out, value.name);
            }
            out += '=';
            if (!value.type.empty()) {
                out += value.type;
                out += ':';
                out += value.data;
            } else if (needsHexForm(value.data)) {
                appendHexString(out, value.data);
            } else {
                appendQuoted(out, value.data);
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace registry::detail
