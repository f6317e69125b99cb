#pragma once
// The text of a log line as it goes into the file. Logged texts carry data from outside (card
// names from the company file, paths, error descriptions), and a control character in such
// data must not end the line or restyle a terminal: a name holding CR LF would otherwise
// write what reads as a log line of its own.
//
// Every printable character stays, non-ASCII UTF-8 included; each control character becomes
// a backslash escape in plain ASCII:
//   - C0 controls U+0000 to U+001F and DEL U+007F: "\x" and two upper-case hex digits
//     (CR LF becomes "\x0D\x0A", a tab "\x09", ESC "\x1B");
//   - C1 controls U+0080 to U+009F, the line and paragraph separators U+2028 and U+2029 (which
//     end a line in some readers), and the bidirectional embeddings and overrides U+202A to
//     U+202E and isolates U+2066 to U+2069 (which would reorder what a viewer shows of the rest
//     of the line): "\u" and four upper-case hex digits ("\u0085", "\u202E");
//   - a byte that does not belong to well-formed UTF-8: "\x" and its two hex digits, so the
//     log stays valid UTF-8 ("\xE9" for a Latin-1 e-acute).
// The backslash itself is written "\\", so a logged text cannot imitate an escape: read from the
// left, each backslash begins either an escape or a doubled backslash, and the line reads back
// unambiguously.

#include <string>
#include <string_view>

namespace merrorhandler {

std::string EscapeLogText(std::string_view text);

}  // namespace merrorhandler
