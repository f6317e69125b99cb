// Start-up: the connection page's load handler restores the saved settings, fills the lists,
// switches Accountants Office mode and refuses a second copy; the page's own handlers.

#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/label_control.hpp"
#include "pages_fixture.hpp"
#include "pages/twips.hpp"

namespace pagestest {
namespace {

namespace fs = std::filesystem;

using ConnectLoadTest = PagesTest;

// Pairs each item's text with its stored value as an int, in list order, so one comparison checks
// both what is shown and what is stored behind it.
std::vector<std::pair<std::string, int>> entries(const QComboBox& list) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.itemText(i).toStdString(), list.itemData(i).toInt());
    return out;
}

// Without saved settings both lists start at position 0, and the globals take those items' values
// 15 and 2. Form_Activate runs after Load, and the last-connection labels stay blank.
TEST_F(ConnectLoadTest, FirstRunSelectsTheFirstEntriesAndEmptiesTheLabels) {
    ASSERT_TRUE(connect->Load());
    connect->Form_Activate();

    const std::vector<std::pair<std::string, int>> filters{{"All Cards", 15},
                                                           {"Customers, Suppliers, and Personal Only", 14},
                                                           {"Customers and Suppliers Only", 12},
                                                           {"Customers Only", 8},
                                                           {"Suppliers Only", 4},
                                                           {"Personal Only", 2}};
    const std::vector<std::pair<std::string, int>> rules{{"Replace and update duplicate contacts", 2},
                                                         {"Allow duplicate contacts to be created", 1},
                                                         {"Reject and ignore duplicate contacts", 0}};
    EXPECT_EQ(entries(*connect->cbFilterOptions), filters);
    EXPECT_EQ(entries(*connect->cbRuleOptions), rules);
    EXPECT_EQ(connect->cbFilterOptions->currentIndex(), 0);
    // Each list's tooltip repeats its selected text.
    EXPECT_EQ(connect->cbFilterOptions->toolTip(), "All Cards");
    EXPECT_EQ(connect->cbRuleOptions->toolTip(), "Replace and update duplicate contacts");
    EXPECT_EQ(globals::CardTypeFilter, "15");
    EXPECT_EQ(globals::DuplicateRule, "2");
    EXPECT_EQ(globals::UseOutlookFolders, "0");
    EXPECT_FALSE(connect->ChkUseFolders->isChecked());
    EXPECT_TRUE(connect->txtMYOBCompanyfile->text().isEmpty());
    EXPECT_FALSE(globals::IsAOWorkspace);
    EXPECT_EQ(connect->lbLastConnect->text(), "");
    EXPECT_EQ(connect->lbLastCompanyfile->text(), "");
    EXPECT_EQ(connect->lbRev->text().toStdString(), globals::ReleaseText);
    EXPECT_TRUE(boxes.empty());
    // Load turns logging on, keeps the shutdown flag clear and fills both manager values.
    EXPECT_TRUE(globals::LoggingEnabled);
    EXPECT_FALSE(globals::ShuttingDown);
    EXPECT_FALSE(globals::ManagerUserName.empty());
    EXPECT_FALSE(globals::ManagerPassword.empty());
}

// Load loads the transfer and summary pages but does not show itself. It builds the release text,
// clears the last run's completion flag and card total, and logs the start before the loaded
// forms.
TEST_F(ConnectLoadTest, StartUpLogsLoadsTheOtherPagesAndBuildsTheReleaseText) {
    globals::TransferCompleted = true;
    globals::CardsTotal = 9;
    ASSERT_TRUE(connect->Load());
    EXPECT_EQ(transfer->calls, std::vector<std::string>{"Load"});
    EXPECT_TRUE(finish->IsLoaded());
    EXPECT_TRUE(connect->IsLoaded());
    EXPECT_FALSE(connect->isVisible());
    EXPECT_EQ(globals::ReleaseText, "Release 1.0.0");
    const std::string log = logText();
    EXPECT_NE(log.find(" - Started Tessaline.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - Loaded Forms Release 1.0.0\r\n"), std::string::npos) << log;
    EXPECT_LT(log.find("Started Tessaline."), log.find("Loaded Forms"));
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_EQ(globals::CardsTotal.value(), 0);
}

// The saved positions pick the items whose values are 12 and 0. The labels join the saved date and
// name to fixed prefixes, and a restored folders box shows no message, unlike one checked by hand.
TEST_F(ConnectLoadTest, RestoresTheSavedSettings) {
    writeSetting("LastUpdate", "05-Mar-2004");
    writeSetting("LastName", "Acme Pty Ltd");
    writeSetting("CompanyfilePath", "/data/acme.dat");
    writeSetting("Filters", "2");
    writeSetting("Options", "2");
    writeSetting("Folders", "1");

    ASSERT_TRUE(connect->Load());
    connect->Form_Activate();

    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "/data/acme.dat");
    EXPECT_EQ(connect->CurrentCompanyfile(), "/data/acme.dat");
    EXPECT_EQ(globals::SavedCompanyfilePath, "/data/acme.dat");
    EXPECT_EQ(connect->cbFilterOptions->currentText(), "Customers and Suppliers Only");
    EXPECT_EQ(globals::CardTypeFilter, "12");
    EXPECT_EQ(connect->cbRuleOptions->currentText(), "Reject and ignore duplicate contacts");
    EXPECT_EQ(globals::DuplicateRule, "0");
    EXPECT_TRUE(connect->ChkUseFolders->isChecked());
    EXPECT_EQ(globals::UseOutlookFolders, "1");
    EXPECT_TRUE(boxes.empty()) << "a restored folders option shows no information message";
    EXPECT_EQ(globals::LastConnectText, "Last Connected: 05-Mar-2004");
    EXPECT_EQ(globals::LastCompanyText, "to 'Acme Pty Ltd'");
    EXPECT_EQ(connect->lbLastConnect->text(), "Last Connected: 05-Mar-2004");
    EXPECT_EQ(connect->lbLastCompanyfile->text(), "to 'Acme Pty Ltd'");
    EXPECT_TRUE(connect->cbFilterOptions->isEnabled());
    EXPECT_FALSE(globals::IsAOWorkspace);
}

// The saved path is the box's text as the user typed it: its "~" is read again at each start,
// as the home folder of whoever starts the program (one of the test's own: the program may write
// its data folder there).
TEST_F(ConnectLoadTest, ASavedPathWithATildeNamesTheHomeFolder) {
    // HOME is pointed inside the test's own folder. The box keeps "~/Harbour.dat" as saved, while
    // the current file is the path under that home folder.
    const fs::path home = dir / "ann";
    fs::create_directory(home);
    const testenv::ScopedEnv homeFolder("HOME", home.string());
    writeSetting("CompanyfilePath", "~/Harbour.dat");
    ASSERT_TRUE(connect->Load());
    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "~/Harbour.dat");
    EXPECT_EQ(connect->CurrentCompanyfile(), (home / "Harbour.dat").string());
}

// The mixed-case .DbC ending is still recognised. The saved position 3 is overridden by "All
// Cards" (15) and the list is disabled.
TEST_F(ConnectLoadTest, ASavedContainerPathStartsInAccountantsOfficeMode) {
    writeSetting("CompanyfilePath", "/data/Clients.DbC");
    writeSetting("Filters", "3");
    ASSERT_TRUE(connect->Load());
    EXPECT_TRUE(globals::IsAOWorkspace);
    EXPECT_TRUE(connect->FilterLocked());
    EXPECT_FALSE(connect->cbFilterOptions->isEnabled());
    EXPECT_EQ(connect->cbFilterOptions->currentText(), "All Cards");
    EXPECT_EQ(globals::CardTypeFilter, "15");
}

// The saved Filters text, the index expected after loading, and the error number the load is
// expected to log, where 0 means none.
struct SavedPositionCase {
    const char* name;
    const char* filters;
    int position;  // -2: the load ends with this error
    int error;
};
void PrintTo(const SavedPositionCase& c, std::ostream* os) { *os << c.name; }

class SavedPositionTest : public PagesTest, public ::testing::WithParamInterface<SavedPositionCase> {};

// Blank or non-numeric text gives position 0 and surrounding spaces are ignored. Halves round to
// even, so 1.5 and 2.5 both give 2. 6 lies past the last index 5, and negative or too-large values
// each log their own error.
TEST_P(SavedPositionTest, FollowsTheRuntimesConversion) {
    const SavedPositionCase c = GetParam();
    writeSetting("Filters", c.filters);
    writeSetting("Folders", "1");
    // Load still returns true when a step fails: the error is logged, not returned.
    ASSERT_TRUE(connect->Load());
    if (c.error == 0) {
        EXPECT_EQ(connect->cbFilterOptions->currentIndex(), c.position);
        EXPECT_TRUE(connect->ChkUseFolders->isChecked());
        return;
    }
    // The load ends at the failing step: the later steps (the rule list, the folders box) do
    // not run, the error is logged and no box is shown.
    EXPECT_EQ(connect->cbRuleOptions->count(), 0);
    EXPECT_FALSE(connect->ChkUseFolders->isChecked());
    EXPECT_TRUE(boxes.empty());
    const std::string line = "Error No: " + std::to_string(c.error);
    EXPECT_NE(logText().find(line), std::string::npos) << logText();
    EXPECT_NE(logText().find("Method Name: FrmConnect.Form_Load - Custom Msg: Failed to Initialise Tessaline "
                             "Settings.\r\n"),
              std::string::npos)
        << logText();
}

INSTANTIATE_TEST_SUITE_P(Positions, SavedPositionTest,
                         ::testing::Values(SavedPositionCase{"Empty", "", 0, 0},
                                           SavedPositionCase{"NotNumeric", "abc", 0, 0},
                                           SavedPositionCase{"Two", "2", 2, 0},
                                           SavedPositionCase{"FiveBetweenBlanks", " 5 ", 5, 0},
                                           SavedPositionCase{"OneAndAHalfRoundsToEven", "1.5", 2, 0},
                                           SavedPositionCase{"TwoAndAHalfRoundsToEven", "2.5", 2, 0},
                                           SavedPositionCase{"PastTheListsEnd", "6", -2, 380},
                                           SavedPositionCase{"Negative", "-1", -2, 381},
                                           SavedPositionCase{"TooBigFor16Bits", "70000", -2, 6}),
                         CaseName());

// The missing helper is logged as "resuming" and the load goes on with every setting treated as
// empty: position 0, a blank path and a filled rule list.
TEST_F(ConnectLoadTest, WithoutTheRegistryHelperTheSettingsCountAsEmpty) {
    writeSetting("Filters", "2");
    writeSetting("CompanyfilePath", "/data/acme.dat");
    unregisterRegistryHelper();
    ASSERT_TRUE(connect->Load());
    EXPECT_NE(logText().find(" - FrmConnect.Form_Load : Could Not Create ActiveX Error...resuming\r\n"),
              std::string::npos)
        << logText();
    EXPECT_EQ(connect->cbFilterOptions->currentIndex(), 0);
    EXPECT_EQ(connect->cbRuleOptions->count(), 3) << "the load goes on after the missing component";
    EXPECT_TRUE(connect->txtMYOBCompanyfile->text().isEmpty());
    EXPECT_TRUE(boxes.empty());
}

// A second copy is refused with one box, before logging starts, so no log file appears. No other
// page is loaded and nothing is unloaded.
TEST_F(ConnectLoadTest, ASecondCopyIsRefusedBeforeAnythingIsLogged) {
    anotherInstance = true;
    EXPECT_FALSE(connect->Load());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Tessaline application already running!");
    EXPECT_EQ(boxes[0].style, seam::vbExclamation);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_FALSE(globals::LoggingEnabled);
    EXPECT_FALSE(std::filesystem::exists(dir / "Tessaline.LOG"));
    EXPECT_TRUE(transfer->calls.empty());
    EXPECT_FALSE(finish->IsLoaded());
    EXPECT_EQ(programEnds, 0) << "nothing is unloaded";
}

// A saved position 3 gives 8. Typing a .dbc path locks the list on "All Cards" (15) whatever the
// case of the ending, and another ending unlocks it while keeping the selection.
TEST_F(ConnectLoadTest, TypingAContainerPathLocksTheFilterAndAnotherEndingUnlocksIt) {
    writeSetting("Filters", "3");
    ASSERT_TRUE(connect->Load());
    ASSERT_EQ(globals::CardTypeFilter, "8");

    connect->txtMYOBCompanyfile->setText("/data/books.dbc");
    EXPECT_TRUE(globals::IsAOWorkspace);
    EXPECT_TRUE(connect->FilterLocked());
    EXPECT_FALSE(connect->cbFilterOptions->isEnabled());
    EXPECT_EQ(connect->cbFilterOptions->currentText(), "All Cards");
    EXPECT_EQ(connect->cbFilterOptions->toolTip(), "All Cards");
    EXPECT_EQ(globals::CardTypeFilter, "15");
    EXPECT_EQ(connect->CurrentCompanyfile(), "/data/books.dbc");

    connect->txtMYOBCompanyfile->setText("/data/books.DBC");
    EXPECT_TRUE(connect->FilterLocked());

    connect->txtMYOBCompanyfile->setText("/data/books.dat");
    EXPECT_FALSE(globals::IsAOWorkspace);
    EXPECT_FALSE(connect->FilterLocked());
    EXPECT_TRUE(connect->cbFilterOptions->isEnabled());
    EXPECT_EQ(connect->cbFilterOptions->currentText(), "All Cards") << "the selection stays";
}

// Only checking by hand shows the folders explanation. Unchecking shows nothing, and the global
// follows the box each time.
TEST_F(ConnectLoadTest, CheckingTheFoldersBoxByHandExplainsTheFolders) {
    ASSERT_TRUE(connect->Load());
    connect->ChkUseFolders->setChecked(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt,
              "Selecting this option will create sub-folders within your 'Outlook Contacts Folder' into which MYOB "
              "Cards will be filed.\r\n\r\nTo include the folders in your Outlook Address Book Search List you MUST "
              "complete the steps outlined in the Tessaline Online Help reference.");
    EXPECT_EQ(boxes[0].style, seam::vbInformation);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_EQ(globals::UseOutlookFolders, "1");
    connect->ChkUseFolders->setChecked(false);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(globals::UseOutlookFolders, "0");
}

// A cancelled dialog leaves the box as it was and logs no error. A chosen .dbc file is set into
// the box, and the box's change handler turns on container mode.
TEST_F(ConnectLoadTest, BrowsingAsksForASourceFileAndTakesTheChoice) {
    writeSetting("CompanyfilePath", "/data/books/acme.dat");
    ASSERT_TRUE(connect->Load());

    dialogAnswer = std::nullopt;  // cancelled
    connect->BrowseCompanyFile();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Open your MYOB File");
    EXPECT_EQ(dialogs[0].filter, "MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm;*.pls;*.dbc|");
    EXPECT_EQ(dialogs[0].flags, 2627588);
    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "/data/books/acme.dat");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logText().find("Error No:"), std::string::npos);

    dialogAnswer = "/data/clients/Practice.dbc";
    connect->BrowseCompanyFile();
    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "/data/clients/Practice.dbc");
    EXPECT_EQ(connect->CurrentCompanyfile(), "/data/clients/Practice.dbc");
    EXPECT_TRUE(globals::IsAOWorkspace);
}

// The open dialog starts where the company file named in the box lies, else in the home folder:
// never in the program folder, which, installed, is a hidden data folder.
TEST_F(ConnectLoadTest, BrowsingStartsInTheNamedFilesFolderElseAtHome) {
    // The dialog's starting folder is the folder of the named file whether or not the file exists,
    // or the named folder itself; "~" is expanded. When no named folder exists, or the box is
    // blank, the dialog starts in the home folder, never in the program folder dir.
    testenv::TempDir home;
    const testenv::ScopedEnv homeFolder("HOME", home.path().string());
    const fs::path books = dir / "books";
    fs::create_directories(books);
    std::ofstream(books / "acme.dat") << "x";
    fs::create_directories(home / "books");
    ASSERT_TRUE(connect->Load());
    dialogAnswer = std::nullopt;

    const struct {
        std::string named;
        std::string startsIn;
    } cases[] = {
        {(books / "acme.dat").string(), books.string()},
        {(books / "not made yet.dat").string(), books.string()},
        {books.string(), books.string()},
        {"~/books/acme.dat", (home / "books").string()},
        {"~", home.path().string()},
        {"/no such folder/acme.dat", home.path().string()},
        {"", home.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        connect->txtMYOBCompanyfile->setText(QString::fromStdString(c.named));
        connect->BrowseCompanyFile();
        EXPECT_EQ(dialogs.back().initialFolder, c.startsIn);
    }
    // The last case left the box blank, and the cancelled dialog did not change it.
    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "") << "a cancelled dialog changes nothing";
}

// The older browse sets only the current file and never the box. Its filter has two entries with
// "prm" as the default extension, and a cancel keeps the current file.
TEST_F(ConnectLoadTest, TheOlderBrowseTakesTheChoiceAsTheCurrentFileOnly) {
    writeSetting("CompanyfilePath", "/data/books/acme.dat");
    ASSERT_TRUE(connect->Load());

    dialogAnswer = std::nullopt;  // cancelled
    connect->oldOpenMYOB();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Open your MYOB Company File");
    EXPECT_EQ(seam::parseFileFilter(dialogs[0].filter).size(), 2u);
    EXPECT_EQ(seam::parseFileFilter(dialogs[0].filter)[0].description, "MYOB Company Files (*.prm; *.dat; *.pls; *.dbc)");
    EXPECT_EQ(seam::parseFileFilter(dialogs[0].filter)[0].patterns,
              (std::vector<std::string>{"*.prm", "*.dat", "*.pls", "*.dbc"}));
    EXPECT_EQ(seam::parseFileFilter(dialogs[0].filter)[1].description, "All Files (*.*)");
    EXPECT_EQ(dialogs[0].defaultExtension, "prm");
    EXPECT_EQ(connect->CurrentCompanyfile(), "/data/books/acme.dat") << "a cancel changes nothing";

    // The path is kept as chosen: in lower case it would name another file, or none.
    dialogAnswer = "/Data/Books/Harbour Line.DAT";
    connect->oldOpenMYOB();
    EXPECT_EQ(connect->CurrentCompanyfile(), "/Data/Books/Harbour Line.DAT");
    EXPECT_EQ(connect->txtMYOBCompanyfile->text(), "/data/books/acme.dat") << "the file box is not touched";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logText().find("Error No:"), std::string::npos);

    // The handler raises instead of returning, so the error is logged under OpenMYOB with no box,
    // and the current file keeps its last value.
    seam::setOpenFileDialogHandler([](const seam::OpenFileRequest&) -> std::optional<std::string> {
        vb::RaiseError(7, "Tessaline", "Out of memory");
    });
    connect->oldOpenMYOB();
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(logText().find("Error No: 7 - Error Msg: Out of memory - Method Name: FrmConnect.OpenMYOB - Custom Msg: "
                             "Failed to Complete MYOB CompanyFile Browse Dialog.\r\n"),
              std::string::npos)
        << logText();
    EXPECT_EQ(connect->CurrentCompanyfile(), "/Data/Books/Harbour Line.DAT");
}

// Help looks for launch.chm in the program folder. The test folder has none, so the one box names
// that full path.
TEST_F(ConnectLoadTest, HelpOpensTheHelpFileOfTheProgramFolder) {
    ASSERT_TRUE(connect->Load());
    connect->wcmdHelp_Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "File not found\r\n" + (dir / "launch.chm").string());
}

// Twip sizes are turned into pixels, and controls inside a picture box are offset by that box's
// content area, so their geometry is the twip rectangle moved by its top-left.
TEST_F(ConnectLoadTest, ThePageIsLaidOutFromItsTwips) {
    EXPECT_EQ(connect->size(), QSize(495, 319));
    EXPECT_EQ(connect->windowTitle(), "Tessaline");
    // Places within a picture box count from inside its border.
    EXPECT_EQ(connect->txtMYOBCompanyfile->geometry(),
              pages::twipRect(120, 1605, 3255, 315).translated(connect->picConnect->contentsRect().topLeft()));
    EXPECT_EQ(connect->lbRev->geometry(),
              pages::twipRect(0, 1200, 2655, 255).translated(connect->picLeftInfoBox->contentsRect().topLeft()));
    EXPECT_EQ(connect->wcmdOK->geometry(), QRect(392, 16, 73, 25));
    EXPECT_EQ(connect->wcmdOK->Caption(), "Connect");
    EXPECT_TRUE(connect->wcmdOK->LabelFont().bold());
    EXPECT_EQ(connect->wcmdCancel->Caption(), "Cancel");
    EXPECT_EQ(connect->wcmdHelp->Caption(), "Tessaline Help");
    EXPECT_EQ(connect->wcmdHelp->ForeSelectColor(), 16744576);
    EXPECT_EQ(connect->lbConnectHdr->text(), "Connection Setup");
    EXPECT_EQ(connect->ChkUseFolders->text(), "Create/use Outlook folders for each MYOB card type.");
    EXPECT_EQ(connect->cmdBrowseMYOBFile->text(), "Browse...");
}

}  // namespace
}  // namespace pagestest
