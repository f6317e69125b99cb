#pragma once
// FrmFinish: the summary page, shown by the transfer page when a transfer has ended, succeeded or
// not; each activation shows the counts and, when the transfer did not complete, "Transfer Failed"
// with a word on partly filled folders. It opens with the focus on Close, its default command
// (Enter and Escape close it too). Closing it ends the program: it unloads the other pages, first
// showing the update reminder during August 2004 unless declined ("Reminder" = kReminderDeclined).

#include "pages/page.hpp"
#include "pages/page_style.hpp"

class QFrame;
class QLabel;
class QLineEdit;

namespace pages {

// The "Reminder" value that keeps the update reminder from coming back.
inline constexpr const char* kReminderDeclined = "2804";

class FrmFinish : public Page, public LeftInfoBox {
    Q_OBJECT

public:
    explicit FrmFinish(ProgramPages& pages);

    // Creates the page without showing it (start-up).
    void Load();
    // Shows the page centred and fills it (its activation).
    void Show();
    // Fills the page from the shared state; every step ignores its own errors.
    void Form_Activate();

    QFrame* picFinish;
    QLabel* lbFinishHdr;
    QLabel* lbFinishBody;
    QLabel* lbTransferSummary;
    QLabel* lbTransfd;
    QLineEdit* txtTransfer;
    QLabel* lbCards;
    QLabel* lbUpdated;
    QLineEdit* txtUpdated;
    QLabel* lbContacts;
    QLabel* lbRejected;
    QLineEdit* txtRejected;
    QLabel* lbItems;
    controls::LabelControl* wcmdClose;

public slots:
    void wcmdClose_Click();

protected:
    // The closing steps: the reminder, then the other pages unload.
    bool onUnload() override;

private:
    void remindOfUpdate();
};

}  // namespace pages
