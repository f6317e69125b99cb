#pragma once
// Support: opens a document, program or web address with the program the desktop chooses
// (shell::ShellExecute: an executable is started itself, anything else goes to xdg-open; no
// shell ever reads the texts), and words a failure for the user.

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// Opens `file` ("open", normal window, the caller's working folder) and returns the shell's
// code unchanged: greater than 32 on success. Returns as soon as the program is started.
std::int32_t ShellOpen(std::string_view file, std::string_view parameters);

// The words for a shell failure code ("File not found", ... "Unknown error").
std::string ShellErrorText(std::int32_t code);

// Opens `file`; on failure shows a modal box (OK, no icon, title "Tessaline") holding the failure's
// words, CR LF and `file` (then, when given, a blank line and `afterFailure`), returns once it is
// closed, and logs the failure with the file. Never raises. A document's opener may find only
// seconds later that nothing can show it (no browser for a help page): that failure is reported
// the same way on the user-interface thread once the opener has ended (seam::PostUiWork); the call
// returns as soon as the opener is started, so the page stays responsive.
void OpenDocument(std::string_view file, std::string_view parameters, std::string_view afterFailure = {});

}  // namespace support
