// The transfer page running whole transfers over a generated company file: the summary page
// after a success, after a failed read and after a cancel; Cancel, Escape and the close box
// answered either way in either phase, a cancel logged; Help while it runs; and the page's
// unloading at shutdown.

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "frm_transfer_fixture.hpp"
#include "state/globals.hpp"
#include "transfer/transfer_run.hpp"

namespace pagestest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Twelve cards, so a third and a sixth card occur in each phase.
constexpr int kCards = 12;
const std::string kAreYouSure = "Are you sure?";

// The same "transferred of total" format the summary page uses.
QString countsText(int transferred, int total) { return QStringLiteral("%1 of %2").arg(transferred).arg(total); }

TEST_F(TransferPageTest, ShowRunsOneWholeTransferThenShowsTheSummaryAndHidesItself) {
    connectTo(kCards);
    const int active = activeCards();
    ASSERT_GT(active, 0);
    // Fewer active cards than cards in total, so the test can tell the saved count from the total.
    ASSERT_LT(active, kCards) << "the generated file should hold inactive cards";

    std::optional<bool> visibleWhileRunning;
    std::optional<bool> centred;
    std::optional<double> barAtSixth;
    std::vector<QString> captions;
    // Records each distinct status caption in order and samples the bar's fraction at the sixth
    // exported card. At the first export caption only, it checks that the page is visible, the
    // summary is hidden, and the page is centred.
    onYield = [&] {
        const QString caption = page->lbProgress->text();
        if (captions.empty() || captions.back() != caption) captions.push_back(caption);
        if (caption == QStringLiteral("Transferring Contact 6 of %1.").arg(kCards))
            barAtSixth = double(page->Progress->value() - page->Progress->minimum()) /
                         (page->Progress->maximum() - page->Progress->minimum());
        // Once visibleWhileRunning holds a value, later yields skip these checks.
        if (visibleWhileRunning || !caption.startsWith("Transferring Contact")) return;
        visibleWhileRunning = page->isVisible() && !finish->isVisible();
        const QPoint screenCentre = page->screen()->availableGeometry().center();
        // Allows a Manhattan distance of up to 2 pixels, for centres that land on a half pixel.
        centred = (page->frameGeometry().center() - screenCentre).manhattanLength() <= 2;
    };
    // Show runs the whole transfer before returning; every check below reads what the run left
    // behind.
    page->Show();

    EXPECT_EQ(visibleWhileRunning, true);
    EXPECT_EQ(centred, true) << "the page stands in the middle of the screen";
    EXPECT_THAT(captions, Contains(QStringLiteral("Preparing Contact %1 of %1.").arg(kCards)));
    EXPECT_THAT(captions, Contains(QStringLiteral("Transferring Contact %1 of %1.").arg(kCards)));
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->IsLoaded()) << "the page stays loaded until the program ends";
    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(page->lbProgress->text(), QStringLiteral("Transfer Complete %1 of %1 Contacts Added.").arg(kCards));
    EXPECT_EQ(page->Progress->value(), page->Progress->maximum());
    ASSERT_TRUE(barAtSixth.has_value());
    // With 12 cards the expected fraction is 6/13, about 0.4615. A bar rounded to a whole percent
    // would read 0.46 and miss the 0.001 tolerance.
    EXPECT_NEAR(*barAtSixth, 6.0 / (kCards + 1), 0.001) << "the bar keeps the fraction of a percent";

    EXPECT_TRUE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), IsEmpty());
    // The four pauses of one complete run, in order; a second run would add more.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{1000, 500, 500, 1000}));
    // Only active cards are saved, yet the summary's total is every card in the file.
    EXPECT_EQ(savedContacts(), active);
    EXPECT_EQ(finish->txtTransfer->text(), countsText(active, kCards));
    EXPECT_EQ(finish->txtUpdated->text(), "0");
    EXPECT_EQ(finish->txtRejected->text(), "0");
    EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Summary");
    EXPECT_EQ(finish->lbFinishHdr->text(), "Transfer Finished.");

    // The settings are written only after a completed run; the cancel and failure tests check that
    // LastUpdate is absent.
    EXPECT_EQ(setting("LastUpdate"), "07-Mar-2004");
    EXPECT_EQ(setting("LastName"), "Harbourline Traders Pty Ltd");
    EXPECT_EQ(setting("CompanyfilePath"), world.companyFile) << "the connection page's company-file text is saved";
    EXPECT_EQ(programEnds, 0);
}

// Read is the phase whose status reads "Preparing Contact"; Export is the phase that reads
// "Transferring Contact".
enum class Phase { Read, Export };
enum class Way { CancelButton, EscapeKey, CloseBox };

struct CancelCase {
    const char* name;
    Way way;
    Phase phase;
    int answer;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelDuringTransfer : public TransferPageTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelDuringTransfer, AsksAreYouSureAndStopsOnlyOnYes) {
    const CancelCase c = GetParam();
    connectTo(kCards);
    const int active = activeCards();

    // The third card of the phase: the phase stops right after it when the answer is Yes.
    const std::string at = c.phase == Phase::Read ? "Preparing Contact 3 of" : "Transferring Contact 3 of";
    bool stayedOpen = false;
    int savedBeforeCancel = -1;
    // The answer is queued just before the action, so the "Are you sure?" box takes it. The
    // contacts saved before cancelling are a lower bound for the export case.
    atCaption(at, [&] {
        answers.push_back(c.answer);
        savedBeforeCancel = savedContacts();
        if (c.way == Way::CancelButton) {
            clickCancel();
        } else if (c.way == Way::EscapeKey) {
            // Pressed where the focus is; a control that does not take Escape leaves it to the page.
            QWidget* focused = page->focusWidget();
            QTest::keyClick(focused ? focused : page.get(), Qt::Key_Escape);
        } else {
            page->close();
        }
        // Measured after the action returns, so after the question has been answered.
        stayedOpen = page->isVisible() && page->IsLoaded();
    });
    page->Show();

    ASSERT_GE(boxes.size(), 1u) << "the question was never asked";
    EXPECT_EQ(boxes[0].prompt, kAreYouSure);
    EXPECT_EQ(boxes[0].style, 36) << "question icon, Yes and No";
    EXPECT_EQ(boxes[0].title, "Cancel Transfer");
    EXPECT_TRUE(stayedOpen) << "the question never closes the page";
    EXPECT_TRUE(page->IsLoaded());
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(programEnds, 0);
    std::stringstream log;
    log << std::ifstream(world.dir / "program" / "Tessaline.LOG").rdbuf();
    // A cancel is logged as " - " followed by the cancelled-by-user text and a CRLF line ending.
    const std::string cancelled = std::string(" - ") + pages::kCancelledByUserText + "\r\n";
    const std::size_t logged = log.str().find(cancelled);

    // After No, the run ends exactly as an uninterrupted one.
    if (c.answer == seam::vbNo) {
        EXPECT_EQ(logged, std::string::npos) << log.str();
        EXPECT_THAT(prompts(), ElementsAre(kAreYouSure)) << "the transfer goes on as if nothing had happened";
        EXPECT_TRUE(globals::TransferCompleted);
        EXPECT_EQ(savedContacts(), active);
        EXPECT_EQ(finish->txtTransfer->text(), countsText(active, kCards));
        EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Summary");
        EXPECT_EQ(setting("LastName"), "Harbourline Traders Pty Ltd");
        return;
    }
    // After Yes, a second box with style 16 carries the failure text of the phase that was
    // stopped.
    const char* failure = c.phase == Phase::Read ? transfer::kReadFailedText : transfer::kExportFailedText;
    EXPECT_THAT(prompts(), ElementsAre(kAreYouSure, failure));
    EXPECT_EQ(boxes[1].style, 16);
    EXPECT_EQ(boxes[1].title, "Tessaline");
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_TRUE(page->TransferCancelled());
    EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Failed");
    EXPECT_FALSE(setting("LastUpdate").has_value()) << "no settings after a cancel";
    ASSERT_NE(logged, std::string::npos) << log.str();
    // Searching again from one past the first hit proves the cancel is logged only once.
    EXPECT_EQ(log.str().find(cancelled, logged + 1), std::string::npos) << "logged once";
    // A cancel while reading stops before any export, so both counts stay 0.
    if (c.phase == Phase::Read) {
        EXPECT_EQ(savedContacts(), 0) << "Outlook is never opened";
        EXPECT_EQ(finish->txtTransfer->text(), countsText(0, 0));
    } else {
        // The contacts saved before the stop stay in Outlook, and the summary counts them.
        EXPECT_GE(savedContacts(), savedBeforeCancel);
        // At least what was saved before the cancel, and fewer than all active cards.
        EXPECT_LT(savedContacts(), active);
        EXPECT_EQ(finish->txtTransfer->text(), countsText(savedContacts(), kCards));
    }
}

// Nine cases: every way is answered both No and Yes, and each phase is cancelled by Yes and
// interrupted by No at least once.
INSTANTIATE_TEST_SUITE_P(
    FrmTransfer, CancelDuringTransfer,
    ::testing::Values(CancelCase{"CancelNoWhileReading", Way::CancelButton, Phase::Read, seam::vbNo},
                      CancelCase{"CancelYesWhileReading", Way::CancelButton, Phase::Read, seam::vbYes},
                      CancelCase{"CancelNoWhileExporting", Way::CancelButton, Phase::Export, seam::vbNo},
                      CancelCase{"CancelYesWhileExporting", Way::CancelButton, Phase::Export, seam::vbYes},
                      CancelCase{"EscapeNoWhileReading", Way::EscapeKey, Phase::Read, seam::vbNo},
                      CancelCase{"EscapeYesWhileExporting", Way::EscapeKey, Phase::Export, seam::vbYes},
                      CancelCase{"CloseNoWhileReading", Way::CloseBox, Phase::Read, seam::vbNo},
                      CancelCase{"CloseYesWhileReading", Way::CloseBox, Phase::Read, seam::vbYes},
                      CancelCase{"CloseYesWhileExporting", Way::CloseBox, Phase::Export, seam::vbYes}),
    CaseName());

TEST_F(TransferPageTest, AFailedReadSaysSoAndStillEndsOnTheSummaryPage) {
    connectTo(kCards);
    // Dropping the Address table makes the read phase fail before anything is exported.
    world.sourceSql("DROP TABLE Address");
    page->Show();

    EXPECT_THAT(prompts(), ElementsAre(transfer::kReadFailedText));
    EXPECT_EQ(boxes[0].style, 16);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Failed");
    // Nothing was read, so both the transferred and total counts stay 0.
    EXPECT_EQ(finish->txtTransfer->text(), countsText(0, 0));
    EXPECT_EQ(savedContacts(), 0);
    EXPECT_FALSE(setting("LastUpdate").has_value());
}

TEST_F(TransferPageTest, HelpWhileRunningShowsTheShellsErrorAndTheTransferGoesOn) {
    connectTo(kCards);
    // Help is clicked during the read phase; its shell error box is the only prompt, and the
    // transfer completes.
    atCaption("Preparing Contact 2 of", [&] { clickHelp(); });
    page->Show();

    const std::string helpFile = (world.dir / "program" / "launch.chm").string();
    EXPECT_THAT(prompts(), ElementsAre("File not found\r\n" + helpFile));
    EXPECT_TRUE(globals::TransferCompleted);
    EXPECT_EQ(savedContacts(), activeCards());
}

TEST_F(TransferPageTest, ClosingTheSummaryPageEndsTheProgramWithoutAskingToCancel) {
    connectTo(kCards);
    page->Show();
    ASSERT_TRUE(finish->isVisible());

    // After a finished run, Close unloads the transfer page without asking, and every page going
    // ends the program once.
    finish->wcmdClose_Click();
    EXPECT_THAT(prompts(), Not(Contains(kAreYouSure)));
    EXPECT_FALSE(page->IsLoaded());
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_EQ(programEnds, 1);
}

TEST_F(TransferPageTest, AShowWhileTheTransferRunsStartsNoSecondOne) {
    connectTo(kCards);
    // A second Show at the second read card returns without effect; the single set of sleeps
    // proves one run.
    atCaption("Preparing Contact 2 of", [&] { page->Show(); });
    page->Show();

    EXPECT_TRUE(globals::TransferCompleted);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{1000, 500, 500, 1000})) << "one run only";
    EXPECT_EQ(savedContacts(), activeCards());
    EXPECT_EQ(finish->txtTransfer->text(), countsText(activeCards(), kCards));
    EXPECT_FALSE(page->isVisible());
}

struct ConnectionPageCase {
    const char* name;
    bool byCloseBox;  // else by the connection page's Cancel
    int answer;
};
// Lets gtest print just the case name when a parameterised case fails.
void PrintTo(const ConnectionPageCase& c, std::ostream* os) { *os << c.name; }

class ConnectionPageDuringTransfer : public TransferPageTest,
                                     public ::testing::WithParamInterface<ConnectionPageCase> {};

// A transfer started by Connect: the connection page is out of sight while it runs, and were
// its Cancel or close box reached all the same, they only ask the transfer page's question.
TEST_P(ConnectionPageDuringTransfer, IsHiddenAndOnlyAsksTheTransferPagesQuestion) {
    const ConnectionPageCase c = GetParam();
    // Loaded before connectTo so that connectTo writes the company-file path into a loaded page.
    ASSERT_TRUE(connect->Load());
    connectTo(kCards);
    const int active = activeCards();
    connect->Show();
    ASSERT_TRUE(connect->isVisible());

    std::optional<bool> hidden;
    atCaption("Transferring Contact 3 of", [&] {
        hidden = !connect->isVisible();
        answers.push_back(c.answer);
        if (c.byCloseBox)
            connect->close();
        else
            connect->wcmdCancel_Click();
    });
    // OK on the connection page starts the transfer, and returns only after it has ended on the
    // summary page.
    connect->wcmdOK_Click();

    EXPECT_EQ(hidden, true);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, kAreYouSure);
    EXPECT_EQ(boxes[0].style, 36);
    EXPECT_EQ(boxes[0].title, "Cancel Transfer");
    EXPECT_EQ(programEnds, 0) << "the program never ends under a running transfer";
    EXPECT_TRUE(connect->IsLoaded());
    EXPECT_FALSE(connect->isVisible());
    EXPECT_TRUE(finish->isVisible()) << "every transfer ends on the summary page";
    // No lets the transfer finish, and Yes stops it during export with some contacts already
    // saved; either way the connection page stays loaded.
    if (c.answer == seam::vbNo) {
        EXPECT_TRUE(globals::TransferCompleted);
        EXPECT_EQ(savedContacts(), active);
    } else {
        EXPECT_FALSE(globals::TransferCompleted);
        EXPECT_EQ(finish->lbTransferSummary->text(), "Transfer Failed");
        EXPECT_LT(savedContacts(), active);
    }
}

INSTANTIATE_TEST_SUITE_P(FrmTransfer, ConnectionPageDuringTransfer,
                         ::testing::Values(ConnectionPageCase{"CancelAnsweredNo", false, seam::vbNo},
                                           ConnectionPageCase{"CancelAnsweredYes", false, seam::vbYes},
                                           ConnectionPageCase{"CloseBoxAnsweredNo", true, seam::vbNo},
                                           ConnectionPageCase{"CloseBoxAnsweredYes", true, seam::vbYes}),
                         CaseName());

struct ShutdownCase {
    const char* name;
    const char* caption;  // the status text at the yield where the program is ended
};
void PrintTo(const ShutdownCase& c, std::ostream* os) { *os << c.name; }

class EndProgramWhileTransferRuns : public TransferPageTest, public ::testing::WithParamInterface<ShutdownCase> {};

// The program ended by code while the transfer page runs its transfer on its own (not started
// through Connect, so no page asks first): the transfer stops and no summary page follows.
TEST_P(EndProgramWhileTransferRuns, UnloadsThePageAtOnceStopsTheTransferAndShowsNoSummary) {
    // This test does not load the connection page. Its Cancel ends the program while the transfer
    // page is still running.
    connectTo(kCards);
    std::optional<bool> goneAtOnce;
    int savedAtEnd = -1;
    atCaption(GetParam().caption, [&] {
        connect->wcmdCancel_Click();
        // Checked inside the step, before control returns to the transfer, so the unload has to
        // happen at once.
        goneAtOnce = !page->IsLoaded() && !page->isVisible();
        savedAtEnd = savedContacts();
    });
    page->Show();

    EXPECT_EQ(goneAtOnce, true);
    EXPECT_THAT(prompts(), Not(Contains(kAreYouSure)));
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(globals::TransferCompleted);
    // Compared with the count read just after the program ended: the transfer writes nothing
    // further.
    EXPECT_EQ(savedContacts(), savedAtEnd) << "nothing more is written into Outlook once the program ends";
    EXPECT_FALSE(setting("LastUpdate").has_value());
    EXPECT_FALSE(finish->IsLoaded()) << "the summary page of an ended program is not loaded again";
    EXPECT_FALSE(finish->isVisible());
    EXPECT_FALSE(page->IsLoaded());
}

// The program is ended before reading starts, during reading, and during export.
INSTANTIATE_TEST_SUITE_P(FrmTransfer, EndProgramWhileTransferRuns,
                         ::testing::Values(ShutdownCase{"BeforeTheReadPhase", "Opening MYOB Companyfile"},
                                           ShutdownCase{"WhileReading", "Preparing Contact 3 of"},
                                           ShutdownCase{"WhileExporting", "Transferring Contact 3 of"}),
                         CaseName());

struct UnloadCase {
    const char* name;
    bool shuttingDown;
    bool byCloseBox;  // else by code (Unload)
    int answer;
};
void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class UnloadTransferPage : public TransferPageTest, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadTransferPage, GoesAtOnceWhileShuttingDownAndOtherwiseOnlyAsks) {
    const UnloadCase c = GetParam();
    // Lower-case show() only makes the page visible; no transfer runs in these cases, unlike the
    // tests that call Show().
    page->show();
    globals::ShuttingDown = c.shuttingDown;
    // Queued in every case; the shutting-down cases never ask, so the answer goes unused.
    answers.push_back(c.answer);
    if (c.byCloseBox)
        page->close();
    else
        page->Unload();

    if (c.shuttingDown) {
        EXPECT_THAT(prompts(), IsEmpty());
        EXPECT_FALSE(page->IsLoaded());
        EXPECT_FALSE(page->isVisible());
        // The connection page was never loaded, so unloading the summary page leaves every page
        // unloaded and the program ends.
        finish->Unload();
        EXPECT_EQ(programEnds, 1) << "with every page unloaded the program ends";
        return;
    }
    EXPECT_THAT(prompts(), ElementsAre(kAreYouSure));
    EXPECT_TRUE(page->IsLoaded());
    EXPECT_TRUE(page->isVisible());
    // Yes marks the transfer cancelled, while the page itself stays loaded and visible.
    EXPECT_EQ(page->TransferCancelled(), c.answer == seam::vbYes);
    EXPECT_EQ(programEnds, 0);
}

// Both unload routes while shutting down, and one route for each answer while the page is running.
INSTANTIATE_TEST_SUITE_P(
    FrmTransfer, UnloadTransferPage,
    ::testing::Values(UnloadCase{"ShuttingDownUnload", true, false, seam::vbYes},
                      UnloadCase{"ShuttingDownCloseBox", true, true, seam::vbYes},
                      UnloadCase{"RunningUnloadAnsweredYes", false, false, seam::vbYes},
                      UnloadCase{"RunningCloseBoxAnsweredNo", false, true, seam::vbNo}),
    CaseName());

}  // namespace
}  // namespace pagestest
