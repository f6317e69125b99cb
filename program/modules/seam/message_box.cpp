/*
 * Builds a request for the installed handler; without one, it prints the message to standard error
 * and answers with the style's first button.
 */
#include "seam/message_box.hpp"

#include <cstdio>

#include "seam/installed_handler.hpp"

namespace seam {

namespace {
int firstButton(int style) {
    // The low three bits carry the button set, so vbYesNo + vbQuestion (36) gives 4 and answers
    // vbYes.
    switch (style & 7) {
        case vbAbortRetryIgnore: return vbAbort;
        case vbYesNoCancel:
        case vbYesNo: return vbYes;
        case vbRetryCancel: return vbRetry;
        default: return vbOK;
    }
}
}  // namespace

int MsgBox(const std::string& prompt, int style, const std::string& title) {
    MessageBoxRequest request{prompt, style, title};
    if (MessageBoxHandler h = installedHandler<MessageBoxHandler>()) return h(request);
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", prompt.c_str());
    return firstButton(style);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h) { return installHandler(std::move(h)); }

}  // namespace seam
