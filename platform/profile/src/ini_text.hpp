#pragma once
// The INI text itself, without files: finding a value and replacing a section. Lines keep
// their own endings (LF or CR LF) so that untouched lines are written back byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vb/ascii.hpp"

namespace profile::detail {

struct IniLine {
    std::string_view body;    // without its line ending
    std::string_view ending;  // "\n", "\r\n"; for the last line also "\r" (a bare CR) or "" (none)
};

std::vector<IniLine> splitLines(std::string_view content);

using vb::ascii::trimBlanks;

// The name of a section header line ("[ name ]" gives "name"); nullopt for other lines.
std::optional<std::string_view> sectionName(std::string_view line) noexcept;

// The value of `key` in the first section named `section`, without enclosing quotes; nullopt
// when either is missing.
std::optional<std::string> findValue(std::string_view content, std::string_view section, std::string_view key);

// `content` with the first section named `section` holding exactly `entries`, or with that
// section appended. New lines use the content's first line ending (LF when it has none).
std::string replaceSection(std::string_view content, std::string_view section,
                           const std::vector<std::string_view>& entries);

// The entries of a "k=v\0k2=v2\0\0" list; the end of the view also ends it.
std::vector<std::string_view> splitEntries(std::string_view entries);

// Whether the section name and entries can be written without changing the file's structure.
bool isWritable(std::string_view section, const std::vector<std::string_view>& entries) noexcept;

}  // namespace profile::detail
