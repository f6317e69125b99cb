// The summary page: its texts and counts after a completed or failed transfer, and its closing
// steps with the update reminder of August 2004.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "controls/label_control.hpp"
#include "pages_fixture.hpp"

namespace pagestest {
namespace {

const std::string kReminder =
    "An Updated version of Tessaline is Now Available!\r\n\r\n"
    "To Learn how these updated features get even more from MYOB and Outlook \r\n"
    "or to download the update click 'Yes'. \r\n\r\n"
    "Choose 'Cancel' to be Reminded Again Later.";

// Before each test, seeds the two settings the summary page reads and loads the connection page.
// It then drops any boxes recorded during that load, so boxes[0] is always the first box the test
// itself causes.
class FinishTest : public PagesTest {
protected:
    void SetUp() override {
        // The stored value comes back verbatim after "Last Connected: " in the completed case
        // below.
        writeSetting("LastUpdate", "05-Mar-2004");
        writeSetting("LastName", "Acme Pty Ltd");
        // ASSERT rather than EXPECT, so a failed load stops the test before any page is used.
        ASSERT_TRUE(connect->Load());
        boxes.clear();
    }
};

// Every global the page reads is set before Show. The counts line joins transferred and total with
// " of ", so 12 and 15 give "12 of 15"; updated and rejected are shown as bare numbers.
TEST_F(FinishTest, ACompletedTransferShowsItsCountsUnderTheDesignedTexts) {
    globals::CardsTransferred = 12;
    globals::CardsTotal = 15;
    globals::ContactsUpdated = 3;
    globals::CardsRejected = 1;
    globals::TransferCompleted = true;
    globals::LastCompanyText = "to 'Acme Pty Ltd'";
    finish->Show();

    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(finish->txtTransfer->text(), "12 of 15");
    EXPECT_EQ(finish->txtUpdated->text(), "3");
    EXPECT_EQ(finish->txtRejected->text(), "1");
    EXPECT_EQ(finish->lbRev->text(), "Release 1.0.0");
    EXPECT_EQ(finish->lbLastConnect->text(), "Last Connected: 05-Mar-2004");
    EXPECT_EQ(finish->lbLastCompanyfile->text(), "to 'Acme Pty Ltd'");
    EXPECT_EQ(finish->lbFinishHdr->text(), "Transfer Finished.");
    EXPECT_EQ(finish->lbFinishBody->text(),
              " Your Microsoft OutLook Contacts folder will now contain an up-to-date list of Cards from your MYOB "
              "Companyfile.");
    EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Summary");
    EXPECT_EQ(finish->lbTransfd->text(), "Transferred");
    EXPECT_EQ(finish->lbContacts->text(), "Existing Outlook items. ");
    EXPECT_EQ(finish->lbItems->text(), "Duplicate items. ");
    EXPECT_EQ(finish->wcmdClose->Caption(), "Close");
    // Fixed designed size in pixels; it equals a page of 7425 by 4785 twips at 15 twips per pixel.
    EXPECT_EQ(finish->size(), QSize(495, 319));
}

// Only the completion flag differs from the completed case. The header text becomes "Transfer
// Failed" in pure red, the body is swapped for the recovery advice, and the counts line keeps the
// same format.
TEST_F(FinishTest, AFailedTransferSaysSoInRedAndStillShowsTheCounts) {
    globals::CardsTransferred = 4;
    globals::CardsTotal = 20;
    globals::TransferCompleted = false;
    finish->Show();

    EXPECT_EQ(finish->txtTransfer->text(), "4 of 20");
    EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Failed");
    EXPECT_EQ(finish->lbTransferSummary->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(finish->lbFinishBody->text(),
              "The transfer did not complete. If Outlook contains partially filled folders you can delete these by "
              "right clicking on the folder and selecting 'Remove'.");
}

// One close of the summary page. Each case gives the day the clock stands on, the reminder value
// stored beforehand, the single button answered, whether the reminder box is expected, and the
// reminder value expected afterwards.
struct ReminderCase {
    const char* name;
    int year, month, day;
    const char* stored;  // nullptr: no value
    int answer;
    bool shown;
    const char* storedAfter;  // nullptr: no value
};
// Lets gtest print just the case name when a parameterised case fails.
void PrintTo(const ReminderCase& c, std::ostream* os) { *os << c.name; }

class ReminderTest : public FinishTest, public ::testing::WithParamInterface<ReminderCase> {};

TEST_P(ReminderTest, ClosingRemindsOnlyInAugust2004UnlessDeclined) {
    const ReminderCase& c = GetParam();
    // The page reads the clock when Close is clicked, so the case's day decides whether the
    // reminder month applies.
    now = at(c.year, c.month, c.day);
    if (c.stored) writeSetting("Reminder", c.stored);
    // Exactly one scripted answer: the reminder is the only box the close step is expected to
    // raise.
    answers = {c.answer};
    finish->Show();
    finish->wcmdClose_Click();

    if (c.shown) {
        // ASSERT first, so boxes[0] is never read when nothing was shown.
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, kReminder);
        // The style is the sum of the button-set flag and the icon flag.
        EXPECT_EQ(boxes[0].style, seam::vbYesNoCancel + seam::vbInformation);
        EXPECT_EQ(boxes[0].title, "Update Reminder");
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    // std::nullopt means the value is absent, which is distinct from an empty or blank string.
    if (c.storedAfter)
        EXPECT_EQ(setting("Reminder"), c.storedAfter);
    else
        EXPECT_EQ(setting("Reminder"), std::nullopt);
    // Whatever the answer, the program ends: every page unloads.
    EXPECT_TRUE(globals::ShuttingDown);
    // Unloading reaches every page, and the all-unloaded callback runs exactly once.
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_FALSE(connect->IsLoaded());
    EXPECT_EQ(transfer->calls.back(), "Unload");
    EXPECT_EQ(programEnds, 1);
}

// No stores the decline marker, while Cancel stores nothing. A different stored value still
// reminds and is overwritten. A stored marker, even with blanks around it, suppresses the box and
// is kept unchanged. The last day before the month, the first day after it, and the same month a
// year later show nothing.
INSTANTIATE_TEST_SUITE_P(
    Reminders, ReminderTest,
    ::testing::Values(ReminderCase{"AugustNoStoresTheDecline", 2004, 8, 1, nullptr, seam::vbNo, true, "2804"},
                      ReminderCase{"AugustCancelStoresNothing", 2004, 8, 31, nullptr, seam::vbCancel, true, nullptr},
                      ReminderCase{"AugustOtherValueStillReminds", 2004, 8, 15, "7930", seam::vbNo, true, "2804"},
                      ReminderCase{"AugustDeclined", 2004, 8, 15, "2804", seam::vbNo, false, "2804"},
                      ReminderCase{"AugustDeclinedWithBlanks", 2004, 8, 15, " 2804 ", seam::vbNo, false, " 2804 "},
                      ReminderCase{"July2004", 2004, 7, 31, nullptr, seam::vbNo, false, nullptr},
                      ReminderCase{"September2004", 2004, 9, 1, nullptr, seam::vbNo, false, nullptr},
                      ReminderCase{"August2005", 2005, 8, 15, nullptr, seam::vbNo, false, nullptr}),
    CaseName());

// Two boxes in order: the reminder, then the shell's failure to open the download address. Yes
// stores no value, so the reminder would come back on the next close in the month.
TEST_F(FinishTest, YesOpensTheDownloadPageAndStoresNothing) {
    now = at(2004, 8, 20);
    answers = {seam::vbYes};
    finish->Show();
    finish->wcmdClose_Click();
    ASSERT_EQ(boxes.size(), 2u);
    // No program can start here, so the shell's failure box names the address it was given.
    EXPECT_EQ(boxes[1].prompt, "No association for file extension\r\nhttps://www.varnholt.example/tessaline/download");
    EXPECT_EQ(setting("Reminder"), std::nullopt);
    EXPECT_EQ(programEnds, 1);
}

// With the registry helper gone, the stored value cannot be read and is treated as empty, so the
// reminder still appears. The close box runs the same closing steps as the Close button.
TEST_F(FinishTest, WithoutTheRegistryHelperTheValueCountsAsEmpty) {
    now = at(2004, 8, 20);
    unregisterRegistryHelper();
    answers = {seam::vbNo};
    finish->Show();
    finish->close();
    EXPECT_EQ(prompts(), std::vector<std::string>{kReminder});
    EXPECT_EQ(programEnds, 1);
}

// With ShuttingDown already set, unloading skips the reminder and leaves the other pages alone.
// The connection page is still loaded, so the all-unloaded callback never fires.
TEST_F(FinishTest, WhileShuttingDownThePageJustUnloads) {
    now = at(2004, 8, 20);
    globals::ShuttingDown = true;
    finish->Unload();
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(connect->IsLoaded());
    EXPECT_EQ(programEnds, 0);
}

// Help asks the shell for launch.chm in the program folder; nothing can open it, so the shell's
// not-found box carries the full path.
TEST_F(FinishTest, HelpOpensTheHelpFileOfTheProgramFolder) {
    finish->wcmdHelp_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{"File not found\r\n" + (dir / "launch.chm").string()});
}

}  // namespace
}  // namespace pagestest
