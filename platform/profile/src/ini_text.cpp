/*
 * Parses and rewrites INI text held in memory. splitLines cuts the content into IniLine views that
 * point into the caller's string. findValue and replaceSection both work over that list: they
 * locate a section's header with findSection and its end with sectionEnd. findValue returns a
 * copied value, while replaceSection rebuilds the whole text, copying untouched lines with their
 * own endings and writing new lines with one chosen ending. splitEntries and isWritable prepare a
 * NUL-separated entry list and reject names or entries that would add lines or headers. The views
 * stay valid only while the content they were cut from lives.
 */
#include "ini_text.hpp"

#include "vb/strings.hpp"

namespace profile::detail {

namespace {

// A line is a comment only when its first non-blank character is ';'. A line of blanks alone
// counts as blank.
bool isCommentOrBlank(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    return t.empty() || t.front() == ';';
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Strips one pair of quotes only when both ends carry the same kind, so "'a\"" stays as it is. A
// lone quote character is also kept, since the size must be at least 2.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Index of the header line of the first section named `section`, or lines.size(). Blanks
// around the name are ignored here as in a header line, which is how replaceSection writes it.
size_t findSection(const std::vector<IniLine>& lines, std::string_view section) {
    const std::string_view wanted = trimBlanks(section);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].body); name && vb::equalsIgnoringCase(*name, wanted)) return i;
    }
    return lines.size();
}

// Index of the next header after `header`, or lines.size().
size_t sectionEnd(const std::vector<IniLine>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && !sectionName(lines[i].body)) ++i;
    return i;
}

}  // namespace

std::vector<IniLine> splitLines(std::string_view content) {
    std::vector<IniLine> lines;
    size_t start = 0;
    // For example, "a\r\nb" gives {"a", "\r\n"} and {"b", ""}, and "a\n" gives one line and no
    // empty last line. Empty content gives no lines at all.
    while (start < content.size()) {
        const size_t lf = content.find('\n', start);
        if (lf == std::string_view::npos) {
            // A file cut after the CR of its last CR LF: that CR ends the line.
            const std::string_view rest = content.substr(start);
            const size_t bodyEnd = rest.ends_with('\r') ? rest.size() - 1 : rest.size();
            lines.push_back({rest.substr(0, bodyEnd), rest.substr(bodyEnd)});
            break;
        }
        size_t bodyEnd = lf;
        // The bodyEnd > start test keeps the CR check inside this line, and avoids reading before
        // the content when the very first line is empty.
        if (bodyEnd > start && content[bodyEnd - 1] == '\r') --bodyEnd;
        lines.push_back({content.substr(start, bodyEnd - start), content.substr(bodyEnd, lf + 1 - bodyEnd)});
        start = lf + 1;
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view line) noexcept {
    const std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the first ']' is ignored, so "[a] ; note" gives "a". "[]" gives an empty name
    // that still marks a header.
    return trimBlanks(t.substr(1, close - 1));
}

std::optional<std::string> findValue(std::string_view content, std::string_view section, std::string_view key) {
    const auto lines = splitLines(content);
    const size_t header = findSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    const size_t end = sectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        const std::string_view body = lines[i].body;
        if (isCommentOrBlank(body)) continue;
        // Splits at the first '=', so "Path = a=b" gives key "Path" and value "a=b". Lines without
        // '=' are skipped.
        const size_t eq = body.find('=');
        if (eq == std::string_view::npos) continue;
        // The first matching key wins, and later duplicates are never seen.
        if (vb::equalsIgnoringCase(trimBlanks(body.substr(0, eq)), trimBlanks(key)))
            return std::string(unquote(trimBlanks(body.substr(eq + 1))));
    }
    return std::nullopt;
}

std::string replaceSection(std::string_view content, std::string_view section,
                           const std::vector<std::string_view>& entries) {
    const auto lines = splitLines(content);
    // The first line with an ending sets the ending for new lines. A bare "\r", which only the
    // last line can have, is widened to "\r\n". Content without any ending gets "\n".
    std::string_view newline = "\n";
    for (const auto& line : lines) {
        if (!line.ending.empty()) {
            newline = line.ending == "\r" ? "\r\n" : line.ending;
            break;
        }
    }
    std::string out;
    out.reserve(content.size() + 64);
    auto copy = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            out.append(lines[i].body);
            // The last line is always ended: with the file's line ending when it has none, with
            // the LF its bare CR lacks otherwise.
            const bool last = i + 1 == lines.size();
            // The last line is ended before anything is appended after it, so new text never joins
            // it.
            out.append(last && lines[i].ending.empty() ? newline
                       : last && lines[i].ending == "\r" ? std::string_view("\r\n")
                                                         : lines[i].ending);
        }
    };
    auto writeEntries = [&] {
        for (std::string_view entry : entries) {
            out.append(entry);
            out.append(newline);
        }
    };

    const size_t header = findSection(lines, section);
    // When the section is missing, every line is kept and a header with the trimmed name is
    // appended after them.
    if (header == lines.size()) {
        copy(0, lines.size());
        out.append("[").append(trimBlanks(section)).append("]").append(newline);
        writeEntries();
        return out;
    }
    const size_t end = sectionEnd(lines, header);
    // Comment and blank lines just before the next header introduce that section: keep them.
    size_t keepFrom = end;
    while (keepFrom > header + 1 && isCommentOrBlank(lines[keepFrom - 1].body)) --keepFrom;
    copy(0, header + 1);
    writeEntries();
    // Copies through to the end of the content, so any later section with the same name stays
    // untouched.
    copy(keepFrom, lines.size());
    return out;
}

std::vector<std::string_view> splitEntries(std::string_view entries) {
    std::vector<std::string_view> result;
    size_t start = 0;
    // "a\0b\0\0c" gives "a" and "b": the first empty entry ends the list. Without a final NUL, the
    // last piece still counts, and "" gives no entries.
    while (start < entries.size()) {
        const size_t nul = entries.find('\0', start);
        // A length of npos means the rest of the view.
        const std::string_view entry = entries.substr(start, nul == std::string_view::npos ? nul : nul - start);
        if (entry.empty()) break;
        result.push_back(entry);
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    return result;
}

bool isWritable(std::string_view section, const std::vector<std::string_view>& entries) noexcept {
    // A line break would split the text into extra lines, and a ']' in the name would close the
    // header early.
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
    for (std::string_view entry : entries) {
        // An entry that parses as a header would start a new section inside the one being written.
        if (hasLineBreak(entry) || sectionName(entry)) return false;
    }
    return true;
}

}  // namespace profile::detail
