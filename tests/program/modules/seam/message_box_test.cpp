// Without a handler a message box answers with its first button.

#include <gtest/gtest.h>

#include "seam/message_box.hpp"

namespace {

TEST(MessageBoxSeamTest, WithoutAHandlerTheFirstButtonAnswers) {
    const std::pair<int, int> cases[] = {
        {seam::vbOKOnly, seam::vbOK},         {seam::vbOKCancel, seam::vbOK},
        {seam::vbAbortRetryIgnore, seam::vbAbort}, {seam::vbYesNoCancel + seam::vbInformation, seam::vbYes},
        {seam::vbYesNo, seam::vbYes},         {seam::vbRetryCancel, seam::vbRetry},
    };
    for (const auto& [style, answer] : cases) EXPECT_EQ(seam::MsgBox("text", style), answer) << style;
}

}  // namespace
