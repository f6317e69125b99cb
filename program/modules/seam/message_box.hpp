#pragma once
// The one way the program shows a message box. The Qt program installs a handler that shows
// a real dialog; tests install one that records the request and answers as scripted. Without
// a handler the message goes to standard error and the first button is the answer.

#include <functional>
#include <string>

namespace seam {

// Buttons and icons, combined by addition as the runtime's MsgBox takes them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct MessageBoxRequest {
    std::string prompt;
    int style = vbOKOnly;
    std::string title;  // "" shows the program's title
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a modal message box and returns the button pressed.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = "");

// Installs the handler (an empty function restores the default); returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace seam
