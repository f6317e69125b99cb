// The INI text functions under the profile calls. Input: the section name, the key and the
// entry list (entries separated by NUL) on the first three lines, the file's content after.
// Whatever the content, a section that may be written holds exactly its entries afterwards,
// every other section reads as before, and writing the same section again changes nothing.

#include <map>
#include <utility>

#include "fuzz_support.hpp"
#include "ini_text.hpp"
#include "vb/strings.hpp"

namespace {

using namespace profile::detail;

using Lookup = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

bool isCommentOrBlank(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    return t.empty() || t.front() == ';';
}

std::string unquoted(std::string_view value) {
    value = trimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Every (section, key) the content spells, with what a lookup of it gives.
Lookup lookupsOf(std::string_view content) {
    Lookup found;
    std::optional<std::string_view> section;
    for (const IniLine& line : splitLines(content)) {
        if (auto name = sectionName(line.body)) {
            section = name;
            continue;
        }
        const size_t eq = line.body.find('=');
        if (!section || eq == std::string_view::npos || isCommentOrBlank(line.body)) continue;
        const std::string key(trimBlanks(line.body.substr(0, eq)));
        found.emplace(std::pair{std::string(*section), key}, findValue(content, *section, key));
    }
    return found;
}

std::string lfOnly(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const std::vector<std::string_view> parts = splitLeadingLines(input, 4);
    if (parts.size() < 4) return;
    const std::string_view section = parts[0], key = parts[1], entryText = parts[2], content = parts[3];

    // A read through a caller's buffer of any size never splits a character.
    if (const std::optional<std::string> value = findValue(content, section, key)) {
        const std::string shown = vb::Left(*value, static_cast<int64_t>(section.size() % 64));
        fuzz::require(vb::Len(shown) <= vb::Len(*value), "a cut value grew");
    }

    const std::vector<std::string_view> entries = splitEntries(entryText);
    if (!isWritable(section, entries)) return;
    const std::string written = replaceSection(content, section, entries);

    // The section holds the entries: each key gives the value of its first entry.
    std::map<std::string, std::pair<std::string_view, std::string>> expected;  // by folded key
    for (std::string_view entry : entries) {
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos || isCommentOrBlank(entry)) continue;
        const std::string_view entryKey = trimBlanks(entry.substr(0, eq));
        expected.emplace(vb::foldCase(entryKey), std::pair{entryKey, unquoted(entry.substr(eq + 1))});
    }
    for (const auto& [folded, entry] : expected)
        fuzz::require(findValue(written, section, entry.first) == entry.second, "a written entry does not read back");

    // Every other section reads as it did.
    for (const auto& [where, before] : lookupsOf(content)) {
        if (vb::foldCase(where.first) == vb::foldCase(trimBlanks(section))) continue;
        const std::optional<std::string> after = findValue(written, where.first, where.second);
        if (after == before) continue;
        std::fprintf(stderr, "[%s] %s: \"%s\" became \"%s\"\nwritten:\n%s\n", fuzz::printable(where.first).c_str(),
                     fuzz::printable(where.second).c_str(), fuzz::printable(before.value_or("(none)")).c_str(),
                     fuzz::printable(after.value_or("(none)")).c_str(), fuzz::printable(written).c_str());
        fuzz::require(false, "another section changed");
    }

    // Writing the same section again changes nothing, unless the entries end with a comment or
    // a blank line: those are taken for the introduction of the section that follows. (Line ends
    // may change once: a last line ending in a bare CR gets an LF and so becomes a CR LF line,
    // whose ending the next write then follows.)
    if (entries.empty() || !isCommentOrBlank(entries.back()))
        fuzz::require(lfOnly(replaceSection(written, section, entries)) == lfOnly(written),
                      "a second write changed the file");
}
