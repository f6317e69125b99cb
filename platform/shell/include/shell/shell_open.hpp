#pragma once
// Opening a document, program or address the way the system's shell does, without a shell:
// an executable file is started itself; anything else (a document, a folder, an address such
// as "https://..." or "mailto:...") is handed to xdg-open, found on PATH. The started program
// runs on its own; the call returns as soon as it is started.
//
// The result follows the system's shell: a value greater than 32 on success, else one of the
// codes below. A failure that only shows after the start (xdg-open finding no program for the
// file's type, which takes it a few seconds) is not in the result: the start itself succeeded.
// A caller that wants to hear of it passes an OpenerFailureHandler, told once the opener ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The shell's result codes.
namespace se {
inline constexpr std::int32_t OutOfResources = 0;
inline constexpr std::int32_t FileNotFound = 2;
inline constexpr std::int32_t PathNotFound = 3;
inline constexpr std::int32_t AccessDenied = 5;
inline constexpr std::int32_t OutOfMemory = 8;
inline constexpr std::int32_t BadFormat = 11;
inline constexpr std::int32_t SharingViolation = 26;
inline constexpr std::int32_t AssociationIncomplete = 27;
inline constexpr std::int32_t NoAssociation = 31;
// What a successful call returns (any value above 32 means success).
inline constexpr std::int32_t Started = 42;
}  // namespace se

inline constexpr int SW_SHOWNORMAL = 1;

// Told when a desktop opener that ShellExecute started ends without having opened the file, with
// the shell's code for why (openerFailure). It runs on the thread that sees the opener end, not
// the caller's, at most once, and never when the opener succeeds or is still showing the file
// (an opener may run the viewer itself until the user closes it). It must not raise.
using OpenerFailureHandler = std::function<void(std::int32_t code)>;

// Opens `file`. `operation` is "open" (any letter case) or empty; any other verb has no
// program and gives NoAssociation. `parameters` is a command line in the system's convention
// (blanks separate arguments, double quotes group them) and reaches an executable only (a
// document's program is chosen by xdg-open, which takes the file alone). `directory` is the
// started program's working folder ("" keeps the caller's). `showCommand` is accepted for the
// callers' sake; window placement is the desktop's. Failures:
//   FileNotFound   the file does not exist (its folder does), or the name is empty
//   PathNotFound   a folder of the path or the working folder does not exist
//   AccessDenied   the file cannot be read (a document) or run (an executable)
//   OutOfMemory    the system could not make the process
//   BadFormat      an executable that the system cannot run (no interpreter line, wrong format)
//   SharingViolation  an executable that is being written
//   NoAssociation  no xdg-open on PATH, or an operation other than open
// When the file goes to the desktop opener, `onOpenerFailure` (when given) hears of the
// opener's failure; executables are never reported on.
std::int32_t ShellExecute(std::string_view operation, std::string_view file, std::string_view parameters,
                          std::string_view directory, int showCommand = SW_SHOWNORMAL,
                          OpenerFailureHandler onOpenerFailure = {});

// What an ended desktop opener's wait status means: nothing when it opened the file (status 0),
// else the shell's code. xdg-open's statuses: 2 the file does not exist (FileNotFound), 3 no
// program for it was found (NoAssociation), 4 the program found failed (AssociationIncomplete);
// any other status or a signal is OutOfResources, which the shell words as an unknown error.
std::optional<std::int32_t> openerFailure(int waitStatus);

// The arguments of a command line in the system's convention: blanks and tabs separate
// arguments; double quotes group (a doubled quote inside quotes is one quote); backslashes are
// literal except before a quote, where 2n backslashes give n and the quote acts, and 2n + 1
// give n and a literal quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// Started programs are reaped in the background as they end. This waits until every program
// that ShellExecute has started so far has ended (for tests and orderly shutdowns).
void waitForStartedPrograms();

}  // namespace shell
