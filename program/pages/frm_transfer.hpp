#pragma once
// FrmTransfer: the transfer page. Showing it runs one whole transfer (transfer/transfer_run.hpp) on
// the user-interface thread with this page's status label, progress bar and cancel flag, then shows
// the summary page and hides itself. Cancel (or Escape, or the close box) asks "Are you sure?" and,
// on Yes, sets the cancel flag the running phase tests after its next yield; the page is never
// closed while the program runs (only once globals::ShuttingDown is true). Unloaded while its
// transfer runs (the program ends from another page), the page goes at once, the transfer stops at
// its next check, and no summary is shown. A user's cancel is logged as such (kCancelledByUserText).

#include <memory>

#include "pages/artwork.hpp"
#include "pages/page.hpp"
#include "pages/transfer_page.hpp"
#include "transfer/transfer_session.hpp"

class QFrame;
class QLabel;
class QProgressBar;

namespace pages {

inline constexpr const char* kCancelledByUserText = "Transfer cancelled by the user.";

class FrmTransfer : public Page, public TransferPage {
    Q_OBJECT

public:
    explicit FrmTransfer(ProgramPages& pages);
    ~FrmTransfer() override;

    bool IsLoaded() const override { return Page::IsLoaded(); }
    void Unload() override { Page::Unload(); }
    void Load() override;
    // Shows the page centred, then its activation.
    void Show() override;
    // The activation: the transfer run, then FrmFinish shown and this page hidden. A second
    // activation while a transfer runs does nothing.
    void Form_Activate();

    // The page's cancel flag (TransferCancelled).
    bool TransferCancelled() const { return transferCancelled_; }

    QFrame* picTop;
    QFrame* picProgress;
    QLabel* Label7;
    QLabel* lbProgress;
    QProgressBar* Progress;
    controls::LabelControl* wcmdCancel;
    Picture* Back0;
    Picture* Next0;

public slots:
    void wcmdCancel_Click();

protected:
    bool onUnload() override;

private:
    class Display;
    // Sets the cancel flag again while a transfer runs on a page already unloaded (the program
    // is ending), since a read phase clears the flag when it starts.
    void keepCancelledOnceUnloaded();

    bool transferCancelled_ = false;
    // The cancel flag was set by the user's Yes, not by the program ending.
    bool cancelledByUser_ = false;
    bool running_ = false;
    std::unique_ptr<Display> display_;
};

}  // namespace pages
