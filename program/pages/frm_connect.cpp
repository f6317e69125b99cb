/*
 * Builds the connection page in twip coordinates and drives both program start-up and the Connect
 * command. Load runs a table of start-up steps under one error policy, reading saved settings
 * through the registry helper into the lists, the folders box and program-wide globals. The file
 * box's change handler keeps currentCompanyfile_ and the filter lock in step with what is typed or
 * browsed. wcmdOK_Click stores the choices, runs the ConnectSteps checks and workspace steps while
 * rechecking IsLoaded, then hides the page while the transfer page runs. connectBusy_ and
 * transferRunning_ guard against re-entry and redirect Cancel and close during a transfer.
 */
#include "pages/frm_connect.hpp"

#include <functional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/label_control.hpp"
#include "datasource/company_file_checks.hpp"
#include "log/error_handler.hpp"
#include "log/home_folder.hpp"
#include "pages/frm_finish.hpp"
#include "pages/list_choice.hpp"
#include "pages/page_style.hpp"
#include "pages/release_text.hpp"
#include "pages/transfer_page.hpp"
#include "pages/twips.hpp"
#include "seam/file_dialog.hpp"
#include "seam/message_box.hpp"
#include "seam/single_instance.hpp"
#include "state/globals.hpp"
#include "state/program_settings.hpp"
#include "state/registry_helper_client.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace pages {

namespace {

// Error number raised when a component cannot be created; Load logs it and goes on with the next
// step.
constexpr int kCannotCreateObject = 429;
// BrowseCompanyFile raises this itself when the dialog returns no path, so its catch can tell a
// cancel from a real failure.
constexpr int kDialogCancelled = 32755;

// One list entry. The settings store the entry's position in its array; the program-wide globals
// hold its item data.
struct ListEntry {
    const char* text;
    int itemData;
};
// The card-type filter: the item data is the filter's bit mask.
constexpr ListEntry kFilterEntries[] = {
    {"All Cards", 15},
    {"Customers, Suppliers, and Personal Only", 14},
    {"Customers and Suppliers Only", 12},
    {"Customers Only", 8},
    {"Suppliers Only", 4},
    {"Personal Only", 2},
};
// The duplicate rule: the item data is the rule.
constexpr ListEntry kRuleEntries[] = {
    {"Replace and update duplicate contacts", 2},
    {"Allow duplicate contacts to be created", 1},
    {"Reject and ignore duplicate contacts", 0},
};

// Asked on Connect when the duplicate rule's item data is 1.
std::string allowDuplicatesQuestion() {
    return std::string("You have selected to Allow Duplicates.") + kCRLF + kCRLF +
           "This option should only be used the first time you transfer your MYOB Cardfile to Outlook." + kCRLF +
           "In all other cases it is recommended to use Update and Replace or Reject Duplicates." + kCRLF + kCRLF +
           "To continue choose OK, to change this option select Cancel.";
}

// Shown when the user checks the folders box, but not when Load restores the box from the
// settings.
std::string foldersInformation() {
    return std::string("Selecting this option will create sub-folders within your 'Outlook Contacts Folder' "
                       "into which MYOB Cards will be filed.") +
           kCRLF + kCRLF +
           "To include the folders in your Outlook Address Book Search List you MUST complete the steps outlined "
           "in the Tessaline Online Help reference.";
}

// Where the open dialog starts: the folder of the company file named in the box, where it exists,
// else the home folder; never the program folder, which installed is a hidden data folder.
std::string browseStartFolder(const QString& named) {
    // An empty box goes straight to the home folder.
    if (!named.isEmpty()) {
        // The home-folder mark is expanded first so QFileInfo sees a real path.
        const QFileInfo file(QString::fromStdString(globals::ExpandHomeFolder(named.toStdString())));
        // A folder named in the box is itself the start folder. Otherwise the file's parent is
        // used when that folder exists, even if the file itself does not.
        if (file.isDir()) return file.absoluteFilePath().toStdString();
        if (file.absoluteDir().exists()) return file.absolutePath().toStdString();
    }
    return QDir::homePath().toStdString();
}

// The check box's value as the runtime numbers it: 0 clear, 1 checked, 2 grey.
int checkValue(const QCheckBox& box) {
    // Any state other than checked or partially checked reads as 0.
    switch (box.checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

void setCheckValue(QCheckBox& box, int value) {
    switch (value) {
        case 0: box.setCheckState(Qt::Unchecked); return;
        case 1: box.setCheckState(Qt::Checked); return;
        case 2: box.setCheckState(Qt::PartiallyChecked); return;
        // Any other number raises the invalid-property error and leaves the box unchanged.
        default: vb::RaiseError(kInvalidPropertyValue, "Tessaline", "Invalid property value");
    }
}

// Fills `list` with `entries` and selects the saved position (its tip the entry's text); returns
// that entry's item data as the program-wide setting holds it.
template <std::size_t N>
std::string fillList(QComboBox& list, const ListEntry (&entries)[N], const std::string& savedPosition) {
    // The saved text is a list position, as wcmdOK_Click writes currentIndex. The return is that
    // entry's item data: position 2 in the filter list yields "12".
    const int position = savedNumber(savedPosition);
    // Clearing first means a repeated fill does not duplicate the entries.
    list.clear();
    for (const ListEntry& entry : entries) list.addItem(QString::fromUtf8(entry.text), entry.itemData);
    selectListIndex(list, position);
    list.setToolTip(list.currentText());
    return std::to_string(listItemData(list, position));
}

}  // namespace

// Creates and places every control and wires the handlers; reading the settings is left to Load.
FrmConnect::FrmConnect(ProgramPages& pages, std::unique_ptr<ConnectSteps> steps)
    : Page(pages, QStringLiteral("FrmConnect")), steps_(std::move(steps)) {
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));

    addLeftInfoBox(this, twipRect(240, 2280, 2415, 255));

    picConnect = addPanel(this, QStringLiteral("picConnect"), twipRect(2880, 120, 4420, 3960));
    lbConnectHdr = addLabel(picConnect, QStringLiteral("lbConnectHdr"), twipRect(120, 120, 4095, 255),
                            QStringLiteral("Connection Setup"), Qt::AlignHCenter | Qt::AlignTop);
    lbConnectHdr->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    paintColors(*lbConnectHdr, headerBandColor(), Qt::black);
    lbConnectBdy = addLabel(picConnect, QStringLiteral("lbConnectBdy"), twipRect(120, 480, 4095, 855),
                            QStringLiteral("Use this form to configure how Tessaline will manage the transfer of "
                                           "contacts from the selected MYOB Companyfile to your Microsoft Outlook "
                                           "Contacts folder."));
    lbConnectBdy->setWordWrap(true);
    const QFont heading = designFont(QStringLiteral("Arial"), 8.25, true);
    lbCompanyFile = addLabel(picConnect, QStringLiteral("lbCompanyFile"), twipRect(120, 1320, 1815, 255),
                             QStringLiteral("MYOB CompanyFile"));
    lbCompanyFile->setFont(heading);
    txtMYOBCompanyfile =
        addControl<QLineEdit>(picConnect, QStringLiteral("txtMYOBCompanyfile"), twipRect(120, 1605, 3255, 315));
    cmdBrowseMYOBFile = addControl<QPushButton>(picConnect, QStringLiteral("cmdBrowseMYOBFile"),
                                                twipRect(3400, 1605, 900, 315), QStringLiteral("Browse..."));
    lbTransfer = addLabel(picConnect, QStringLiteral("lbTransfer"), twipRect(120, 2040, 1815, 255),
                          QStringLiteral("Transfer"));
    lbTransfer->setFont(heading);
    cbFilterOptions =
        addControl<QComboBox>(picConnect, QStringLiteral("cbFilterOptions"), twipRect(120, 2280, 3255, 315));
    lbRules = addLabel(picConnect, QStringLiteral("lbRules"), twipRect(120, 2760, 1815, 255), QStringLiteral("Rules"));
    lbRules->setFont(heading);
    cbRuleOptions = addControl<QComboBox>(picConnect, QStringLiteral("cbRuleOptions"), twipRect(120, 3000, 3255, 315));
    ChkUseFolders = addControl<QCheckBox>(picConnect, QStringLiteral("ChkUseFolders"), twipRect(120, 3480, 4215, 255),
                                          QStringLiteral("Create/use Outlook folders for each MYOB card type."));
    // The two arrows stand one above the other in the free column under Browse, beside the two
    // lists and above the folders box: clear of every text, of each other and of the panel's
    // edge (the next page's arrow above, the previous page's below).
    Next0 = addImage(picConnect, QStringLiteral("Next0"), twipRect(3610, 2200, 480, 480), Artwork::Next);
    Back0 = addImage(picConnect, QStringLiteral("Back0"), twipRect(3610, 2920, 480, 480), Artwork::Back);

    addNavigation();
    wcmdCancel = addCommand(fraNavigate, QStringLiteral("wcmdCancel"), twipRect(4680, 240, 1095, 375),
                            QStringLiteral("Cancel"), designFont(QStringLiteral("Arial"), 9, false, true));
    wcmdOK = addCommand(fraNavigate, QStringLiteral("wcmdOK"), twipRect(5880, 240, 1095, 375),
                        QStringLiteral("Connect"), designFont(QStringLiteral("Arial"), 9.75, true, true));

    // textChanged also fires when Load puts the saved path in the box, so the filter lock follows
    // the saved file too.
    connect(txtMYOBCompanyfile, &QLineEdit::textChanged, this, &FrmConnect::txtMYOBCompanyfile_Change);
    // Browse runs inside ignoringErrors, like the other handlers.
    connect(cmdBrowseMYOBFile, &QPushButton::clicked, this, [this] { ignoringErrors([this] { BrowseCompanyFile(); }); });
    connect(cbFilterOptions, &QComboBox::currentIndexChanged, this, &FrmConnect::cbFilterOptions_Click);
    connect(cbRuleOptions, &QComboBox::currentIndexChanged, this, &FrmConnect::cbRuleOptions_Click);
    connect(ChkUseFolders, &QCheckBox::stateChanged, this, &FrmConnect::ChkUseFolders_Click);
    connect(wcmdOK, &controls::LabelControl::Click, this, &FrmConnect::wcmdOK_Click);
    connect(wcmdCancel, &controls::LabelControl::Click, this, &FrmConnect::wcmdCancel_Click);
    setCancelCommand(wcmdCancel);
    // Connect, drawn bold, is the page's default command: Enter in the file box, a list or the
    // folders box connects. A focused Browse takes Enter itself, as a focused command does.
    setDefaultCommand(wcmdOK);
    cmdBrowseMYOBFile->setAutoDefault(true);
}

bool FrmConnect::Load() {
    // Marked first, so IsLoaded is already true while the steps run and in every later check.
    markLoaded();
    // Filled by readSavedSettings and read by later steps. They stay empty when the helper cannot
    // be created.
    std::string lastUpdate, lastName, filters, options, folders;
    // Set only by the single-instance step. The loop checks it after each step, so nothing further
    // runs once another copy is found.
    bool endProgram = false;

    // Form_Load's steps in order. A component that cannot be created (429) is logged and the
    // next step runs; any other error is logged and ends the load, leaving the page to show.
    const std::function<void()> steps[] = {
        [&] {
            globals::ManagerUserName = settings::DefaultManagerUserName();
            globals::ManagerPassword = settings::DefaultManagerPassword();
            // Clears the Connect guard before the page can take a click.
            connectBusy_ = false;
        },
        [&] {
            if (seam::AnotherInstanceRunning()) {
                seam::MsgBox("Tessaline application already running!", seam::vbExclamation, kPageCaption);
                endProgram = true;
            }
        },
        [&] {
            globals::LoggingEnabled = true;
            globals::ShuttingDown = false;
            merrorhandler::WriteLog("Started Tessaline.");
        },
        [&] {
            // The other pages load before the settings are read, so they exist when Connect or
            // Close needs them.
            if (pages_.transfer) pages_.transfer->Load();
            if (pages_.finish) pages_.finish->Load();
        },
        [&] {
            globals::ReleaseText = releaseText();
            merrorhandler::WriteLog("Loaded Forms " + globals::ReleaseText);
        },
        [&] { readSavedSettings(lastUpdate, lastName, filters, options, folders); },
        [&] {
            // An empty saved name or date leaves the matching left-hand text empty rather than
            // showing a bare prefix.
            globals::LastCompanyText = lastName.empty() ? std::string() : "to '" + lastName + "'";
            globals::LastConnectText = lastUpdate.empty() ? std::string() : "Last Connected: " + lastUpdate;
        },
        [&] { lbRev->setText(QString::fromStdString(globals::ReleaseText)); },
        [&] {
            txtMYOBCompanyfile->setText(QString::fromStdString(globals::SavedCompanyfilePath));
            // Set here as well as in the change handler, which does not fire when the text is
            // already equal.
            currentCompanyfile_ = globals::ExpandHomeFolder(globals::SavedCompanyfilePath);
        },
        [&] {
            globals::IsAOWorkspace = datasource::IsAOCompanyFile(globals::SavedCompanyfilePath);
            // An AO file forces saved position 0, which fillList then selects as "All Cards".
            if (globals::IsAOWorkspace) filters = "0";
        },
        [&] { globals::CardTypeFilter = fillList(*cbFilterOptions, kFilterEntries, filters); },
        [&] { globals::DuplicateRule = fillList(*cbRuleOptions, kRuleEntries, options); },
        [&] { restoreFolders(folders); },
        [&] {
            // The counters restart at zero. TransferCompleted false makes the summary page show
            // its failure text unless a transfer completes.
            globals::CardsTotal = 0;
            globals::CardsTransferred = 0;
            globals::ContactsUpdated = 0;
            globals::CardsRejected = 0;
            globals::TransferCompleted = false;
        },
    };
    // A step that sets endProgram returns false at once. Error 429 skips to the next step, and any
    // other error stops the loop but still returns true.
    for (const auto& step : steps) {
        try {
            step();
            if (endProgram) return false;
        } catch (...) {
            const vb::Error e = vb::currentError();
            if (e.number() == kCannotCreateObject) {
                merrorhandler::WriteLog("FrmConnect.Form_Load : Could Not Create ActiveX Error...resuming");
                continue;
            }
            merrorhandler::LogError(e, "FrmConnect.Form_Load", "Failed to Initialise Tessaline Settings.");
            break;
        }
    }
    // Reached after the last step and after a break alike, so a failed load still leaves the page
    // to show.
    return true;
}

void FrmConnect::readSavedSettings(std::string& lastUpdate, std::string& lastName, std::string& filters,
                                   std::string& options, std::string& folders) {
    settings::RegistryHelperClient helper;  // 429 when it cannot be created: every value stays empty
    lastUpdate = helper.ReadValue(settings::kSettingsKey, "LastUpdate");
    lastName = helper.ReadValue(settings::kSettingsKey, "LastName");
    // The saved path goes straight into the global, which Load then puts in the file box.
    globals::SavedCompanyfilePath = helper.ReadValue(settings::kSettingsKey, "CompanyfilePath");
    filters = helper.ReadValue(settings::kSettingsKey, "Filters");
    options = helper.ReadValue(settings::kSettingsKey, "Options");
    folders = helper.ReadValue(settings::kSettingsKey, "Folders");
}

void FrmConnect::restoreFolders(const std::string& savedValue) {
    const int value = savedNumber(savedValue);
    // A saved "1" goes back into the box without the box's information message.
    if (value == 1) globals::UseOutlookFolders = "-1";
    // setCheckValue fires stateChanged, and ChkUseFolders_Click skips its message while the global
    // is "-1". A saved number outside 0 to 2 raises here.
    setCheckValue(*ChkUseFolders, value);
    // Replaces the "-1" marker, so the global ends as "0", "1" or "2".
    globals::UseOutlookFolders = std::to_string(checkValue(*ChkUseFolders));
}

void FrmConnect::Show() {
    showCentred();
    Form_Activate();
}

void FrmConnect::Form_Activate() {
    // Each label and the focus are set in separate guarded calls, so one failure does not skip the
    // rest.
    ignoringErrors([this] { lbLastConnect->setText(QString::fromStdString(globals::LastConnectText)); });
    ignoringErrors([this] { lbLastCompanyfile->setText(QString::fromStdString(globals::LastCompanyText)); });
    ignoringErrors([this] { wcmdOK->setFocus(Qt::OtherFocusReason); });
}

void FrmConnect::setFilterLocked(bool locked) {
    filterLocked_ = locked;
    cbFilterOptions->setEnabled(!locked);
}

void FrmConnect::txtMYOBCompanyfile_Change() {
    // Runs on every edit, so the expanded path and the lock follow each keystroke.
    currentCompanyfile_ = globals::ExpandHomeFolder(txtMYOBCompanyfile->text().toStdString());
    if (datasource::IsAOCompanyFile(currentCompanyfile_)) {
        // Already locked: the filter was reset when the lock was set, so further edits of an AO
        // path change nothing.
        if (filterLocked_) return;
        globals::IsAOWorkspace = true;
        // At start-up the list is still empty here; filling it then selects "All Cards".
        if (cbFilterOptions->count() > 0) {
            // Index 0 is "All Cards", whose item data 15 becomes the filter.
            cbFilterOptions->setCurrentIndex(0);
            cbFilterOptions->setToolTip(cbFilterOptions->currentText());
            globals::CardTypeFilter = std::to_string(listItemData(*cbFilterOptions, 0));
        }
        setFilterLocked(true);
    } else {
        globals::IsAOWorkspace = false;
        // Leaving an AO path unlocks the list but keeps whatever entry it shows.
        setFilterLocked(false);
    }
}

void FrmConnect::BrowseCompanyFile() {
    try {
        seam::OpenFileRequest request;
        request.title = "Open your MYOB File";
        // Description and pattern pairs, each ended by "|".
        request.filter = "MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm;*.pls;*.dbc|";
        request.flags = seam::OFN_HIDEREADONLY | seam::OFN_PATHMUSTEXIST | seam::OFN_FILEMUSTEXIST |
                        seam::OFN_EXPLORER | seam::OFN_LONGNAMES;
        request.initialFolder = browseStartFolder(txtMYOBCompanyfile->text());
        const std::optional<std::string> chosen = seam::OpenFileDialog(request);
        // A cancel becomes error 32755, which the catch below returns from without logging.
        if (!chosen) vb::RaiseError(kDialogCancelled, "CommonDialog", "Cancel was selected.");
        txtMYOBCompanyfile->setText(QString::fromStdString(*chosen));
        // Set again after setText's change handler has run; the dialog's path needs no expansion.
        currentCompanyfile_ = *chosen;
    } catch (...) {
        const vb::Error e = vb::currentError();
        if (e.number() == kDialogCancelled) return;
        merrorhandler::LogError(e, "FrmConnect.BrowseCompanyFile", "FrmConnect has failed.");
    }
}

void FrmConnect::oldOpenMYOB() {
    try {
        seam::OpenFileRequest request;
        request.title = "Open your MYOB Company File";
        request.filter = "MYOB Company Files (*.prm; *.dat; *.pls; *.dbc)|*.prm;*.dat;*.pls;*.dbc|All Files (*.*)|*.*|";
        request.defaultExtension = "prm";
        request.flags = seam::OFN_HIDEREADONLY | seam::OFN_PATHMUSTEXIST | seam::OFN_FILEMUSTEXIST;
        // The chosen path is kept as it is: a file system that tells letter cases apart has no
        // short lower-case name for it.
        if (const std::optional<std::string> chosen = seam::OpenFileDialog(request)) currentCompanyfile_ = *chosen;
    } catch (...) {
        // Logged under the name OpenMYOB.
        merrorhandler::LogError(vb::currentError(), "FrmConnect.OpenMYOB",
                                "Failed to Complete MYOB CompanyFile Browse Dialog.");
    }
}

void FrmConnect::ChkUseFolders_Click() {
    // The message shows only when the box becomes checked (1) and the global is not
    // restoreFolders' "-1" marker. Unchecked and grey show nothing.
    if (globals::UseOutlookFolders != "-1" && checkValue(*ChkUseFolders) == 1)
        seam::MsgBox(foldersInformation(), seam::vbInformation, kPageCaption);
    // The global always ends as the box's number, which also clears the marker.
    globals::UseOutlookFolders = std::to_string(checkValue(*ChkUseFolders));
}

void FrmConnect::cbFilterOptions_Click() {
    ignoringErrors([this] { cbFilterOptions->setToolTip(cbFilterOptions->currentText()); });
}

void FrmConnect::cbRuleOptions_Click() {
    ignoringErrors([this] { cbRuleOptions->setToolTip(cbRuleOptions->currentText()); });
}

void FrmConnect::wcmdOK_Click() {
    // Re-entry guard: the yields below let events run, and a second click meanwhile does nothing.
    if (connectBusy_) return;
    connectBusy_ = true;
    try {
        bool goAhead = true;
        // The selected entries' item data becomes the program-wide filter and rule: "Customers
        // Only" gives "8".
        globals::CardTypeFilter = std::to_string(listItemData(*cbFilterOptions, cbFilterOptions->currentIndex()));
        globals::DuplicateRule = std::to_string(listItemData(*cbRuleOptions, cbRuleOptions->currentIndex()));
        if (globals::DuplicateRule == "1" &&
            seam::MsgBox(allowDuplicatesQuestion(), seam::vbOKCancel + seam::vbInformation, kPageCaption) ==
                seam::vbCancel)
            goAhead = false;

        {
            // Positions, not item data, are saved, and fillList reads them back on the next Load.
            // They are written even when the duplicate question was cancelled.
            settings::RegistryHelperClient helper;
            helper.WriteValue(settings::kSettingsKey, "Filters", std::to_string(cbFilterOptions->currentIndex()));
            helper.WriteValue(settings::kSettingsKey, "Options", std::to_string(cbRuleOptions->currentIndex()));
            helper.WriteValue(settings::kSettingsKey, "Folders", std::to_string(checkValue(*ChkUseFolders)));
        }

        // The source check runs even after a cancelled duplicate question. A cancel with a ready
        // source then ends silently.
        const bool sourceReady = globals::IsAOWorkspace ? steps_->AOExists(currentCompanyfile_)
                                                        : steps_->MYOBExists(currentCompanyfile_);
        if (sourceReady && goAhead) {
            vb::DoEvents();
            // Each step yields, and a yield may have ended the program (this page's Cancel or
            // close box): an ending program builds no workspace and starts no transfer.
            if (!IsLoaded()) return endConnect();
            if (steps_->CreateWorkSpace()) {
                if (!IsLoaded()) return endConnect();
                steps_->LoadWorkspaceObjects();
                if (!IsLoaded()) return endConnect();
                // A missing transfer page raises; the catch logs it and the guard is still cleared
                // below.
                if (!pages_.transfer) vb::RaiseError(kTransferPageMissing, "Tessaline", kTransferPageMissingText);
                runTransferPage();
                vb::DoEvents();
            } else {
                seam::MsgBox("Unable to create Transfer Workspace.", seam::vbCritical, kPageCaption);
            }
        } else if (!sourceReady) {
            // Only a failed source check shows this message; the check reports its own details
            // first.
            seam::MsgBox("Unable to access MYOB and/or Client Workspace.", seam::vbCritical, kPageCaption);
        }
    } catch (...) {
        merrorhandler::LogError(vb::currentError(), "FrmConnect.wcmdOK_Click",
                                "Unable to Connect, error with MYOB and/or Workspace.");
    }
    // Every path that does not return early clears the busy flag here, including after the catch.
    endConnect();
}

// The early returns in wcmdOK_Click pass through here, so no path leaves the guard set.
void FrmConnect::endConnect() { connectBusy_ = false; }

void FrmConnect::runTransferPage() {
    // The transfer runs inside the transfer page's Show. This page goes out of sight first, so
    // that its Cancel and close box, which end the program, cannot be reached mid-transfer.
    hide();
    // Set before Show, so Cancel and close are redirected for the whole transfer.
    transferRunning_ = true;
    try {
        pages_.transfer->Show();
    } catch (...) {
        // Cleared before rethrowing, so a failed transfer page does not leave Cancel redirected.
        transferRunning_ = false;
        // No transfer page came up: the user stays on this page.
        if (IsLoaded()) showCentred();
        // The error goes on to wcmdOK_Click's catch, which logs it.
        throw;
    }
    transferRunning_ = false;
}

void FrmConnect::askToCancelTransfer() {
    // Closing the transfer page while the program runs asks "Are you sure?" and, on Yes,
    // cancels the transfer; the page itself stays.
    unloadIgnoringErrors(pages_.transfer);
}

void FrmConnect::wcmdCancel_Click() {
    // During a transfer Cancel acts as the transfer page's close instead of ending the program.
    if (transferRunning_) return askToCancelTransfer();
    // Set first, so the unload handlers, including this page's onUnload, return at once without
    // asking or unloading the others again.
    ignoringErrors([] { globals::ShuttingDown = true; });
    unloadOtherPages();
    ignoringErrors([this] { Unload(); });
}

bool FrmConnect::onUnload() {
    // Already shutting down: the unload is allowed with no further work, which keeps the pages'
    // mutual unloads from recursing.
    if (globals::ShuttingDown) return true;
    if (transferRunning_) {
        askToCancelTransfer();
        // False keeps this page loaded.
        return false;
    }
    globals::ShuttingDown = true;
    unloadOtherPages();
    return true;
}

void FrmConnect::unloadOtherPages() {
    unloadIgnoringErrors(pages_.finish);
    unloadIgnoringErrors(pages_.transfer);
}

}  // namespace pages
