// Connect: the choices into the shared state, the confirmation of duplicates, the three
// settings written, the source check, the workspace and the hand-over to the transfer page,
// with each failure's messages in order; Cancel and the page's unload.

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "pages_fixture.hpp"

namespace pagestest {
namespace {

// The exact text of the duplicates question, with its CR LF breaks. The tests compare the shown
// prompt with it character for character, so any change to the page's wording must be made here
// too.
const std::string kAllowDuplicates =
    "You have selected to Allow Duplicates.\r\n\r\n"
    "This option should only be used the first time you transfer your MYOB Cardfile to Outlook.\r\n"
    "In all other cases it is recommended to use Update and Replace or Reject Duplicates.\r\n\r\n"
    "To continue choose OK, to change this option select Cancel.";

// Fixture for the Connect button. Each test starts from a loaded, shown page whose company file
// box names /data/acme.dat, so the source check is called with that path unless a test types
// another.
class ConnectTest : public PagesTest {
protected:
    void SetUp() override {
        // ASSERT ends the test when Load returns false, so nothing below runs against a page that
        // never loaded.
        ASSERT_TRUE(connect->Load());
        connect->Show();
        connect->txtMYOBCompanyfile->setText("/data/acme.dat");
    }
    // Sets the three choices by list position, not by value. It then clears the recorded boxes so
    // that any message raised while setting them (checking the folders box shows one) does not
    // count in the test's own checks.
    void choose(int filter, int rule, bool folders) {
        connect->cbFilterOptions->setCurrentIndex(filter);
        connect->cbRuleOptions->setCurrentIndex(rule);
        connect->ChkUseFolders->setChecked(folders);
        boxes.clear();
    }
};

// Filter position 3 holds the value 8 and rule position 2 the value 0, as the load tests list
// them. The globals take the item's value, while the settings keep the positions and the folders
// box as 1.
TEST_F(ConnectTest, WritesTheChoicesAndHandsOverToTheTransferPage) {
    choose(3, 2, true);
    connect->wcmdOK_Click();

    EXPECT_EQ(globals::CardTypeFilter, "8");
    EXPECT_EQ(globals::DuplicateRule, "0");
    EXPECT_EQ(setting("Filters"), "3");
    EXPECT_EQ(setting("Options"), "2");
    EXPECT_EQ(setting("Folders"), "1");
    // The steps run in this order, each only after the one before it succeeded; the failure cases
    // below end this list early.
    EXPECT_EQ(steps->calls,
              (std::vector<std::string>{"MYOBExists /data/acme.dat", "CreateWorkSpace", "LoadWorkspaceObjects"}));
    // "Load" comes from the page's own Load in SetUp and "Show" from the hand-over, so this list
    // proves the transfer page was shown once.
    EXPECT_EQ(transfer->calls, (std::vector<std::string>{"Load", "Show"}));
    EXPECT_FALSE(connect->isVisible());
    // The page is hidden but stays loaded, so it can still be unloaded at shutdown.
    EXPECT_TRUE(connect->IsLoaded());
    EXPECT_TRUE(boxes.empty());
    // The busy flag is cleared again once the click returns, so a later click is handled normally.
    EXPECT_FALSE(connect->ConnectBusy());
}

// Rule position 1 (value 1) makes the page ask before going on. Answering Cancel stops the run
// before the workspace is created, yet the three settings are already written and the source check
// has already run.
TEST_F(ConnectTest, AllowingDuplicatesAsksFirstAndCancelStillSavesAndChecks) {
    choose(0, 1, false);
    answers = {seam::vbCancel};
    connect->wcmdOK_Click();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, kAllowDuplicates);
    // The style is the sum of the OK/Cancel buttons and the information icon.
    EXPECT_EQ(boxes[0].style, seam::vbOKCancel + seam::vbInformation);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_EQ(globals::DuplicateRule, "1");
    EXPECT_EQ(setting("Filters"), "0");
    EXPECT_EQ(setting("Options"), "1");
    EXPECT_EQ(setting("Folders"), "0");
    EXPECT_EQ(steps->calls, std::vector<std::string>{"MYOBExists /data/acme.dat"});
    // Only the "Load" from SetUp appears: without "Show" the hand-over never happened and the page
    // stays in view.
    EXPECT_EQ(transfer->calls, std::vector<std::string>{"Load"});
    EXPECT_TRUE(connect->isVisible());
}

TEST_F(ConnectTest, AllowingDuplicatesWithOKGoesOn) {
    choose(0, 1, false);
    answers = {seam::vbOK};
    connect->wcmdOK_Click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(transfer->calls, (std::vector<std::string>{"Load", "Show"}));
}

// One failure path. It holds what the fake source check and workspace step return and the message
// each shows itself, then the prompts expected in order and the step calls made.
struct FailureCase {
    const char* name;
    bool sourceResult;
    const char* sourceMessage;
    bool workspaceResult;
    const char* workspaceMessage;
    std::vector<std::string> prompts;
    std::vector<std::string> calls;
};
// gtest prints a parameter through this overload, so a failing instance is reported by its case
// name rather than by the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ConnectFailureTest : public ConnectTest, public ::testing::WithParamInterface<FailureCase> {};

// Rule position 0 asks no question, so every box comes either from a step or from the page's own
// message that follows it.
TEST_P(ConnectFailureTest, ShowsTheStepsMessageThenItsOwnAndStays) {
    const FailureCase& c = GetParam();
    steps->sourceResult = c.sourceResult;
    steps->sourceMessage = c.sourceMessage;
    steps->workspaceResult = c.workspaceResult;
    steps->workspaceMessage = c.workspaceMessage;
    choose(1, 0, false);
    connect->wcmdOK_Click();

    EXPECT_EQ(prompts(), c.prompts);
    // Only the page's closing box is checked for style and title; the boxes a step shows itself
    // are matched by prompt alone.
    EXPECT_EQ(boxes.back().style, seam::vbCritical);
    EXPECT_EQ(boxes.back().title, "Tessaline");
    EXPECT_EQ(steps->calls, c.calls);
    EXPECT_EQ(transfer->calls, std::vector<std::string>{"Load"});
    EXPECT_TRUE(connect->isVisible());
    // Filter position 1 is saved as "1" and its value 14 is set even though the connection failed,
    // because the settings are written before the source check.
    EXPECT_EQ(setting("Filters"), "1") << "the settings are written before the check";
    EXPECT_EQ(globals::CardTypeFilter, "14");
    EXPECT_FALSE(connect->ConnectBusy());
}

// CaseName() names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectFailureTest,
    ::testing::Values(
        FailureCase{"SourceCheck", false,
                    "Could not locate MYOB Companyfile!\r\nCheck Companyfile path/filename and try again.", true, "",
                    {"Could not locate MYOB Companyfile!\r\nCheck Companyfile path/filename and try again.",
                     "Unable to access MYOB and/or Client Workspace."},
                    {"MYOBExists /data/acme.dat"}},
        FailureCase{"Workspace", true, "", false, "A new workspace could not be created!",
                    {"A new workspace could not be created!", "Unable to create Transfer Workspace."},
                    {"MYOBExists /data/acme.dat", "CreateWorkSpace"}},
        FailureCase{"WorkspaceWithoutItsOwnBox", true, "", false, "",
                    {"Unable to create Transfer Workspace."},
                    {"MYOBExists /data/acme.dat", "CreateWorkSpace"}}),
    CaseName());

// The fake raises an error instead of returning false. The page catches it and writes the error
// number, message, method and its own text to the log as one line, with no box.
TEST_F(ConnectTest, AFailedLoadIsLoggedWithoutABox) {
    steps->loadFails = true;
    connect->wcmdOK_Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(logText().find("Error No: 3024 - Error Msg: Could not find file. - Method Name: FrmConnect.wcmdOK_Click"
                             " - Custom Msg: Unable to Connect, error with MYOB and/or Workspace.\r\n"),
              std::string::npos)
        << logText();
    EXPECT_EQ(transfer->calls, std::vector<std::string>{"Load"});
    EXPECT_TRUE(connect->isVisible());
    EXPECT_FALSE(connect->ConnectBusy());
}

// Position 4 is chosen, but the .DBC ending switches to container mode. This forces "All Cards"
// (15) and the saved position 0, and the check becomes AOExists.
TEST_F(ConnectTest, AccountantsOfficeModeChecksTheContainerWithAllCards) {
    connect->cbFilterOptions->setCurrentIndex(4);
    connect->txtMYOBCompanyfile->setText("/data/Practice.DBC");
    connect->wcmdOK_Click();
    EXPECT_EQ(globals::CardTypeFilter, "15");
    EXPECT_EQ(setting("Filters"), "0");
    EXPECT_EQ(steps->calls.front(), "AOExists /data/Practice.DBC");
}

// A path typed as a shell and the file dialog read it: a leading "~" is the home folder (one of the
// test's own: the program may write its data folder there). The box keeps the text as typed; the
// check is given the file it names.
TEST_F(ConnectTest, ALeadingTildeNamesTheHomeFolder) {
    // HOME is pointed inside the test's own folder, so anything the program writes under the home
    // folder stays there.
    const std::string home = (dir / "ann").string();
    std::filesystem::create_directory(home);
    const testenv::ScopedEnv homeFolder("HOME", home);
    // Only a lone "~" or a leading "~/" is expanded. "~ann/" and a "~" inside the path are passed
    // on as typed, and the lower-case .dbc ending still selects the container check.
    const struct {
        std::string typed;
        std::string checked;
    } cases[] = {
        {"~/Harbour.dat", "MYOBExists " + home + "/Harbour.dat"},
        {"~/clients/Practice.dbc", "AOExists " + home + "/clients/Practice.dbc"},
        {"~", "MYOBExists " + home},
        {"~ann/Harbour.dat", "MYOBExists ~ann/Harbour.dat"},
        {"/data/~/Harbour.dat", "MYOBExists /data/~/Harbour.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        steps->calls.clear();
        // The failed check keeps the page shown and idle, so the next case can click again.
        steps->sourceResult = false;  // the user stays on the page
        connect->txtMYOBCompanyfile->setText(QString::fromStdString(c.typed));
        connect->wcmdOK_Click();
        // ASSERT ends the loop when no step was called at all, so front() below is never read from
        // an empty list.
        ASSERT_FALSE(steps->calls.empty());
        EXPECT_EQ(steps->calls.front(), c.checked);
        EXPECT_EQ(connect->txtMYOBCompanyfile->text(), QString::fromStdString(c.typed));
    }
}

// onBox runs while the duplicates question is open. The nested click sees the page busy and
// returns without doing anything, so one box is shown and only three step calls, one run's worth,
// are made.
TEST_F(ConnectTest, AClickWhileConnectRunsChangesNothing) {
    choose(0, 1, false);
    int nestedCalls = 0;
    onBox = [&](const seam::MessageBoxRequest&) {
        ++nestedCalls;
        EXPECT_TRUE(connect->ConnectBusy());
        connect->wcmdOK_Click();  // a second click, handled while the question is open
    };
    answers = {seam::vbOK};
    connect->wcmdOK_Click();
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_EQ(transfer->calls, (std::vector<std::string>{"Load", "Show"}));
    EXPECT_EQ(steps->calls.size(), 3u);
}

// With the registry helper gone, writing the settings fails. The error is logged under this method
// and no step runs, which shows the settings are written before the source check.
TEST_F(ConnectTest, WithoutTheRegistryHelperConnectIsLoggedAndStops) {
    unregisterRegistryHelper();
    connect->wcmdOK_Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(steps->calls.empty());
    EXPECT_NE(logText().find("Error No: 429"), std::string::npos) << logText();
    EXPECT_NE(logText().find("Method Name: FrmConnect.wcmdOK_Click"), std::string::npos);
}

// Uses the program's real steps on a separate page set with a file that does not exist in the test
// folder. The real source check shows its own box, then the page shows its message.
TEST_F(ConnectTest, TheProgramsStepsFailThroughTheirOwnPath) {
    pages::ProgramPages otherPages;
    pages::FrmConnect page(otherPages, pages::makeConnectSteps(otherPages));
    ASSERT_TRUE(page.Load());
    page.txtMYOBCompanyfile->setText(QString::fromStdString((dir / "missing.dat").string()));
    boxes.clear();
    page.wcmdOK_Click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().prompt, "Unable to access MYOB and/or Client Workspace.");
    EXPECT_EQ(prompts(), (std::vector<std::string>{
                             "Could not locate MYOB Companyfile!\r\nCheck Companyfile path/filename and try again.",
                             "Unable to access MYOB and/or Client Workspace."}));
}

// The real workspace step reports failure and logs it, and loading the workspace objects throws,
// so neither can be taken as a success.
TEST_F(ConnectTest, TheProgramsWorkspaceStepIsNeverAPretendedSuccess) {
    std::unique_ptr<pages::ConnectSteps> real = pages::makeConnectSteps(pageSet);
    EXPECT_FALSE(real->CreateWorkSpace());
    EXPECT_NE(logText().find("Method Name: FrmConnect.CreateWorkSpace - Custom Msg: Failed to Create Transfer "
                             "Workspace."),
              std::string::npos)
        << logText();
    EXPECT_THROW(real->LoadWorkspaceObjects(), vb::Error);
}

// whileShown runs while the transfer page is being shown. At that moment the connection page must
// already be hidden and marked as running a transfer, and the mark must be cleared once Show
// returns.
TEST_F(ConnectTest, ThePageIsOutOfSightBeforeTheTransferRuns) {
    std::optional<bool> visibleDuringTransfer;
    std::optional<bool> runningDuringTransfer;
    transfer->whileShown = [&] {
        visibleDuringTransfer = connect->isVisible();
        runningDuringTransfer = connect->TransferRunning();
    };
    connect->wcmdOK_Click();
    EXPECT_EQ(visibleDuringTransfer, false) << "its Cancel and close box must not be reachable mid-transfer";
    EXPECT_EQ(runningDuringTransfer, true);
    EXPECT_FALSE(connect->TransferRunning());
    EXPECT_FALSE(connect->isVisible()) << "the summary page follows; this page stays hidden";
    EXPECT_TRUE(connect->IsLoaded());
}

struct EndWhileTransferCase {
    const char* name;
    bool byCloseBox;  // else by the page's Cancel
};
void PrintTo(const EndWhileTransferCase& c, std::ostream* os) { *os << c.name; }

class EndingFromTheConnectionPageWhileTheTransferRuns
    : public ConnectTest, public ::testing::WithParamInterface<EndWhileTransferCase> {};

// Should the hidden page be reached after all (the window manager closes every window), it
// asks the transfer page's own question instead of ending the program under the transfer.
TEST_P(EndingFromTheConnectionPageWhileTheTransferRuns, AsksTheTransferPagesQuestionAndEndsNothing) {
    // The close box and Cancel are both routed to the transfer page's own close. Its fake refuses
    // the unload, so no page unloads and the program does not end.
    transfer->whileShown = [&] {
        if (GetParam().byCloseBox)
            connect->close();
        else
            connect->wcmdCancel_Click();
    };
    connect->wcmdOK_Click();

    EXPECT_EQ(transfer->calls, (std::vector<std::string>{"Load", "Show", "Unload refused"}))
        << "the transfer page's close, which asks \"Are you sure?\" and stays";
    EXPECT_FALSE(globals::ShuttingDown);
    EXPECT_TRUE(connect->IsLoaded());
    EXPECT_TRUE(finish->IsLoaded());
    EXPECT_TRUE(transfer->loaded);
    EXPECT_EQ(programEnds, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, EndingFromTheConnectionPageWhileTheTransferRuns,
                         ::testing::Values(EndWhileTransferCase{"CancelButton", false},
                                           EndWhileTransferCase{"CloseBox", true}),
                         CaseName());

// When the transfer page fails to show, the page comes back into view with both flags cleared, and
// the failure is logged under the Connect method.
TEST_F(ConnectTest, ATransferPageThatCannotShowLeavesTheUserOnThisPage) {
    transfer->showFails = true;
    connect->wcmdOK_Click();
    EXPECT_TRUE(connect->isVisible());
    EXPECT_FALSE(connect->TransferRunning());
    EXPECT_FALSE(connect->ConnectBusy());
    EXPECT_NE(logText().find("Method Name: FrmConnect.wcmdOK_Click - Custom Msg: Unable to Connect"),
              std::string::npos)
        << logText();
}

// Cancel pressed inside CreateWorkSpace ends the program. The workspace objects are never loaded
// and the transfer page is unloaded without being shown, while the busy flag is still cleared.
TEST_F(ConnectTest, EndingTheProgramWhileTheWorkspaceIsBuiltStartsNoTransfer) {
    steps->whileCreating = [&] { connect->wcmdCancel_Click(); };
    connect->wcmdOK_Click();
    EXPECT_EQ(steps->calls, (std::vector<std::string>{"MYOBExists /data/acme.dat", "CreateWorkSpace"}));
    EXPECT_EQ(transfer->calls, (std::vector<std::string>{"Load", "Unload"}));
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(connect->ConnectBusy());
}

// Cancel sets the shutdown flag, unloads all three pages and ends the program exactly once, with
// no reminder box.
TEST_F(ConnectTest, CancelUnloadsEveryPageAndEndsTheProgram) {
    connect->wcmdCancel_Click();
    EXPECT_TRUE(globals::ShuttingDown);
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_FALSE(transfer->loaded);
    EXPECT_FALSE(connect->IsLoaded());
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(boxes.empty()) << "no reminder on this way out";
}

TEST_F(ConnectTest, ClosingThePageShutsTheProgramDown) {
    // A fixed clock is set; even so, closing the page shows no box, because the summary page
    // unloads without its reminder.
    now = at(2004, 8, 10);
    connect->close();
    EXPECT_TRUE(globals::ShuttingDown);
    EXPECT_FALSE(connect->IsLoaded());
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_EQ(transfer->calls.back(), "Unload");
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(boxes.empty()) << "the summary page unloads without its reminder";
}

}  // namespace
}  // namespace pagestest
