#pragma once
// FrmConnect: the connection page and the program's start-up. Load() is the load handler: it
// refuses a second running copy, switches the log on, loads the transfer and summary pages,
// reads the saved settings through the registry helper, fills the card-type filter and
// duplicate-rule lists and restores the user's last choices. The page lets the user pick the
// source file (a MYOB company file, or an Accountants Office container ending in ".dbc", which
// locks the filter on "All Cards"), the filter, the duplicate rule and the folders option, and
// offers Connect (also Enter), Cancel (also Escape) and Help; Browse starts in the folder of the
// file named in the box, else in the home folder. A typed leading "~" or "~/" names the home
// folder, as in a shell and the file dialog. Connect hides the page before the transfer page
// runs its transfer; the page stays loaded, hidden, until the summary page ends the program.
//
// The controls are public, named as the page names them, so the other pages and the tests
// reach them as the original pages did (FrmConnect.txtMYOBCompanyfile.Text). The handlers are
// public slots; the controls' own signals run them.

#include <memory>
#include <string>

#include "pages/connect_steps.hpp"
#include "pages/page.hpp"
#include "pages/page_style.hpp"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pages {

class FrmConnect : public Page, public LeftInfoBox {
    Q_OBJECT

public:
    FrmConnect(ProgramPages& pages, std::unique_ptr<ConnectSteps> steps);

    // Form_Load. False when the program must end at once (another copy runs); the page is then
    // left as it is, nothing else unloaded. Otherwise the page is loaded (not yet shown).
    bool Load();
    // Shows the page centred and runs its activation.
    void Show();
    // Activation: the saved texts into the left-hand labels, the focus onto Connect.
    void Form_Activate();

    // The source file's path as typed (a leading "~" read as the home folder) or browsed; the
    // source checks use it. The box keeps the text as typed, and so does the saved setting.
    const std::string& CurrentCompanyfile() const { return currentCompanyfile_; }
    bool ConnectBusy() const { return connectBusy_; }
    // Connect has handed over to the transfer page and its transfer runs. Meanwhile this page
    // is hidden, and its Cancel or close box, should they be reached, ask the transfer page's
    // "Are you sure?" instead of ending the program mid-transfer.
    bool TransferRunning() const { return transferRunning_; }
    // The filter list is locked (Accountants Office mode): the user cannot change it.
    bool FilterLocked() const { return filterLocked_; }

    QFrame* picConnect;
    QLabel* lbConnectHdr;
    QLabel* lbConnectBdy;
    QLabel* lbCompanyFile;
    QLineEdit* txtMYOBCompanyfile;
    QPushButton* cmdBrowseMYOBFile;
    QLabel* lbTransfer;
    QComboBox* cbFilterOptions;
    QLabel* lbRules;
    QComboBox* cbRuleOptions;
    QCheckBox* ChkUseFolders;
    controls::LabelControl* wcmdCancel;
    controls::LabelControl* wcmdOK;
    Picture* Back0;
    Picture* Next0;

public slots:
    void wcmdOK_Click();
    void wcmdCancel_Click();
    void BrowseCompanyFile();
    // The older browse, which nothing calls: the open dialog for a company file or any file,
    // whose choice becomes CurrentCompanyfile only (the file box keeps its text). A cancelled
    // dialog changes nothing; other errors are logged as FrmConnect.OpenMYOB.
    void oldOpenMYOB();
    void txtMYOBCompanyfile_Change();
    void ChkUseFolders_Click();
    void cbFilterOptions_Click();
    void cbRuleOptions_Click();

protected:
    bool onUnload() override;

private:
    void readSavedSettings(std::string& lastUpdate, std::string& lastName, std::string& filters,
                           std::string& options, std::string& folders);
    void restoreFolders(const std::string& savedValue);
    void setFilterLocked(bool locked);
    // Hides this page and shows the transfer page, whose activation runs the transfer.
    void runTransferPage();
    void askToCancelTransfer();
    // The summary page, then the transfer page, each unloaded whatever the other raised.
    void unloadOtherPages();
    void endConnect();

    std::unique_ptr<ConnectSteps> steps_;
    std::string currentCompanyfile_;
    bool connectBusy_ = false;
    bool transferRunning_ = false;
    bool filterLocked_ = false;
};

}  // namespace pages
