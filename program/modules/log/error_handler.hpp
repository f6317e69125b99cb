#pragma once
// MErrorHandler: the program log and the error report. The log is "Tessaline.LOG" in the program
// folder (globals::ProgramFolder()): UTF-8 text, created when missing, readable by its owner alone
// (0600: it holds card names and paths), otherwise appended to, never truncated, and opened and
// closed for every line. A line is the local date and time (log_time.hpp), " - ", the text with
// its control characters escaped (log_text.hpp), and CR LF, so one call is one line. The clock is
// the program's seam (seam::Now), so tests fix the time. Callers log no secret: no password,
// workspace password or connection text holding one goes into a log text or error description.

#include <cstdint>
#include <string>
#include <string_view>

#include "seam/message_box.hpp"
#include "vb/error.hpp"

namespace merrorhandler {

inline constexpr const char* kLogFileName = "Tessaline.LOG";
inline constexpr const char* kProgramTitle = "Tessaline";

std::string LogFilePath();

// Appends one line for `text` while globals::LoggingEnabled is True. True when the line was
// written or logging is off (then no file is touched); False when it could not be written.
bool WriteLog(std::string_view text) noexcept;

// "Error No: <number> - Error Msg: <description> - Method Name: <method> - Custom Msg: <message>";
// empty pieces stay empty, the separators are always there.
std::string ErrorLine(std::int32_t number, std::string_view description, std::string_view method,
                      std::string_view customMessage);

// The two arguments every report passes to HandleError: the style of the box it would show (the
// critical-stop icon, an OK button), and `silent` true, so a trapped error ends as one log line.
inline constexpr std::int32_t kErrorBoxStyle = seam::vbCritical + seam::vbOKOnly;
inline constexpr bool kLogOnly = true;

// Logs the error line; unless `silent`, also shows it in a modal box with `style` (a seam
// message-box style) and the title "Tessaline", followed by a blank line and a request to
// write to the support address. Errors inside are ignored; the result is always True.
bool HandleError(std::int32_t number, std::string_view description, std::string_view method,
                 std::string_view customMessage, std::int32_t style, bool silent);

// How every trapped error ends: HandleError with kErrorBoxStyle and kLogOnly (one log line, nothing shown).
void LogError(const vb::Error& error, std::string_view method, std::string_view customMessage);

}  // namespace merrorhandler
