/*
 * Opens files through the desktop shell and turns shell failure codes into words. OpenDocument
 * reports a failure either at once, when the shell answers 32 or less, or later through a callback
 * that posts the report to the user-interface thread.
 */
#include "support/support.hpp"

#include "log/error_handler.hpp"
#include "seam/message_box.hpp"
#include "seam/ui_work.hpp"
#include "shell/shell_open.hpp"

namespace support {

std::int32_t ShellOpen(std::string_view file, std::string_view parameters) {
    return shell::ShellExecute("Open", file, parameters, "", shell::SW_SHOWNORMAL);
}

// Any code not listed here, including the success codes above 32, gives "Unknown error".
std::string ShellErrorText(std::int32_t code) {
    switch (code) {
        case 2: return "File not found";
        case 3: return "Path not found";
        case 5: return "Access denied";
        case 8: return "Out of memory";
        case 11: return "Invalid EXE file or error in EXE image";
        case 26: return "A sharing violation occurred";
        case 27: return "Incomplete or invalid file association";
        case 28: return "DDE Time out";
        case 29: return "DDE transaction failed";
        case 30: return "DDE busy";
        case 31: return "No association for file extension";
        case 32: return "DLL not found";
        default: return "Unknown error";
    }
}

namespace {

void reportFailure(std::string_view file, std::int32_t code, std::string_view afterFailure) {
    const std::string words = ShellErrorText(code);
    merrorhandler::WriteLog("Could not open " + std::string(file) + ": " + words);
    // The box shows the words, then the file on its own line, then a blank line and the follow-up
    // text when one is given; the log line never carries the follow-up.
    std::string prompt = words + "\r\n" + std::string(file);
    if (!afterFailure.empty()) prompt += "\r\n\r\n" + std::string(afterFailure);
    seam::MsgBox(prompt, seam::vbOKOnly, merrorhandler::kProgramTitle);
}

}  // namespace

void OpenDocument(std::string_view file, std::string_view parameters, std::string_view afterFailure) {
    const std::int32_t code = shell::ShellExecute(
        "Open", file, parameters, "", shell::SW_SHOWNORMAL,
        [opened = std::string(file), after = std::string(afterFailure)](std::int32_t failure) {
            seam::PostUiWork([opened, failure, after] { reportFailure(opened, failure, after); });
        });
    if (code > 32) return;
    reportFailure(file, code, afterFailure);
}

}  // namespace support
