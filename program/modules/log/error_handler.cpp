#include "log/error_handler.hpp"

#include <fcntl.h>

#include <optional>

#include "files/open.hpp"

#include "log/log_text.hpp"
#include "log/log_time.hpp"
#include "log/logging_switch.hpp"
#include "log/program_folder.hpp"
#include "log/support_address.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "shell/file_system_object.hpp"

namespace merrorhandler {

namespace {

// Creates the log, empty and readable by its owner alone (0600), when missing; an existing one is
// left as it is. A failure is left to the open that follows, which reports it as the file-system object does.
void createLogPrivately(const std::string& path) { files::openRegular(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); }

}  // namespace

std::string LogFilePath() { return globals::ProgramFolder() + "/" + kLogFileName; }

bool WriteLog(std::string_view text) noexcept {
    if (!globals::LoggingEnabled) return true;
    std::optional<shell::TextStream> stream;
    try {
        const std::string path = LogFilePath();
        createLogPrivately(path);
        shell::FileSystemObject fso;
        stream.emplace(fso.OpenTextFile(path, shell::IOMode::ForAppending, true));
        std::string line = LogTimestamp(seam::Now());
        line.append(" - ").append(EscapeLogText(text));
        stream->WriteLine(line);
        stream->Close();
        return true;
    } catch (...) {
        // The line is lost; the stream, if it was opened, closes as it goes.
        return false;
    }
}

std::string ErrorLine(std::int32_t number, std::string_view description, std::string_view method,
                      std::string_view customMessage) {
    std::string line = "Error No: ";
    line.append(std::to_string(number))
        .append(" - Error Msg: ")
        .append(description)
        .append(" - Method Name: ")
        .append(method)
        .append(" - Custom Msg: ")
        .append(customMessage);
    return line;
}

bool HandleError(std::int32_t number, std::string_view description, std::string_view method,
                 std::string_view customMessage, std::int32_t style, bool silent) {
    std::string line;
    try {
        line = ErrorLine(number, description, method, customMessage);
    } catch (...) {
    }
    WriteLog(line);
    if (!silent) {
        try {
            seam::MsgBox(line + "\r\n\r\nPlease report this error by e-mail to " + SupportAddress() + ".", style,
                         kProgramTitle);
        } catch (...) {
        }
    }
    return true;
}

void LogError(const vb::Error& error, std::string_view method, std::string_view customMessage) {
    HandleError(error.number(), error.description(), method, customMessage, kErrorBoxStyle, kLogOnly);
}

}  // namespace merrorhandler
