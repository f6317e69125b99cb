#pragma once
// The transfer page as the program wires it (with the summary page and a connection page that
// holds the company file's path), in a private world of its own (transfer_world.hpp): a
// generated company file behind "MYOB", a real workspace, the record library, the Outlook
// stand-in and the registry helper. Message boxes are answered by script, sleeps are recorded
// and skipped, the clock stands on 7 March 2004, and every yield of the message loop can run a
// step of the test (a click while the transfer runs), as the program's own yields handle clicks.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/frm_transfer.hpp"
#include "pages/program_pages.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "test_env.hpp"
#include "named_cases.hpp"
#include "transfer_world.hpp"

namespace pagestest {

class TransferPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { transfertest::TransferWorld::prepareOdbc(); }

    TransferPageTest();
    ~TransferPageTest() override;

    // A company file of `cards` cards, a workspace built and loaded for it, and its path in the
    // connection page's company-file box, as Connect leaves them for the transfer page.
    void connectTo(int cards);
    // The active cards of the company file: the ones a transfer saves into Outlook.
    int activeCards() const;

    // Clicks the page's Cancel or Help button with the mouse, as the user would.
    void clickCancel();
    void clickHelp();
    // Runs `step` once, at the first yield at which the status label starts with `caption`.
    void atCaption(const std::string& caption, std::function<void()> step);

    std::vector<std::string> prompts() const;
    // The contacts the Outlook stand-in saved, in every folder, as it shows them (saves it has
    // yet to put on disk with their batch included).
    int savedContacts() const;
    std::optional<std::string> setting(const std::string& name) const;

    testenv::ScopedEnv tz_{"TZ", "UTC"};
    transfertest::TransferWorld world;

private:
    // No program can be started from a test: the shell finds no xdg-open.
    testenv::TempDir emptyPath_;
    testenv::ScopedEnv path_{"PATH", emptyPath_.path().string()};
    seam::NowHandler previousNow_;
    seam::SleepHandler previousSleep_;
    seam::MessageBoxHandler previousBox_;

protected:
    std::vector<seam::MessageBoxRequest> boxes;
    std::deque<int> answers;  // the buttons pressed, in order; OK once they run out
    std::vector<std::uint32_t> sleeps;
    std::function<void()> onYield;
    int programEnds = 0;

    pages::ProgramPages pageSet;
    std::unique_ptr<pages::FrmTransfer> page;
    std::unique_ptr<pages::FrmFinish> finish;
    std::unique_ptr<pages::FrmConnect> connect;
};

}  // namespace pagestest
