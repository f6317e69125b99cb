#pragma once
// The registry file's text: the Windows .reg format, version 5.00, in UTF-8.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Example]
//   @="default value"
//   "Name"="C:\\Folder \"quoted\""
//   "Count"=dword:00000001
//
// Strings are written quoted, "\" and the quote escaped; one holding a line break or NUL (which a
// quoted line cannot carry) as hex(1), UTF-16LE with its terminator, as the format does. Other
// types keep their raw text, so a rewrite leaves them as they were. Reading also honours deletions
// ([-key] and "name"=-), comments (;) and continued hex lines.

#include "hive.hpp"

#include <string>
#include <string_view>

namespace registry::detail {

// The contents of `text`; `fileName` is only for the message of the error (1009 naming the
// file and the line) raised for any line that cannot be understood.
Hive parseRegText(std::string_view text, const std::string& fileName);

std::string formatRegText(const Hive& hive);

// Whether formatRegText writes the string value `text` so that it reads back exactly: a text
// holding a line break or NUL goes into the hex(1) form, which only UTF-8 text can take.
bool isWritableString(std::string_view text);

}  // namespace registry::detail
