#include "pages/frm_transfer.hpp"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "controls/label_control.hpp"
#include "log/error_handler.hpp"
#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/page_style.hpp"
#include "pages/twips.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "transfer/transfer_run.hpp"
#include "vb/hooks.hpp"

namespace pages {

namespace {

// The progress bar counts in hundredths so that a fractional value shows as it grows.
constexpr int kBarScale = 100;

}  // namespace

class FrmTransfer::Display final : public transfer::TransferDisplay {
public:
    explicit Display(FrmTransfer& page) : page_(page) {}
    // Each phase reports here before it tests the cancel flag, also right after a read phase has
    // cleared it: so a page unloaded while its transfer runs keeps that transfer cancelled.
    void SetCaption(const std::string& text) override {
        page_.keepCancelledOnceUnloaded();
        page_.lbProgress->setText(QString::fromStdString(text));
        page_.lbProgress->repaint();
    }
    void SetProgress(float value) override {
        page_.keepCancelledOnceUnloaded();
        page_.Progress->setValue(static_cast<int>(value * kBarScale));
    }
    void SetProgressRange(int minimum, int maximum) override {
        page_.Progress->setRange(minimum * kBarScale, maximum * kBarScale);
    }
    void Repaint() override {
        page_.keepCancelledOnceUnloaded();
        page_.repaint();
    }
    void ShowPage() override {
        page_.show();
        page_.raise();
    }

private:
    FrmTransfer& page_;
};

FrmTransfer::FrmTransfer(ProgramPages& pages)
    : Page(pages, QStringLiteral("FrmTransfer")), display_(std::make_unique<Display>(*this)) {
    picTop = addPanel(this, QStringLiteral("picTop"), twipRect(120, 120, 7170, 1185), Artwork::Banner);
    picProgress = addPanel(this, QStringLiteral("picProgress"), twipRect(120, 1280, 7170, 2800));
    Label7 = addLabel(picProgress, QStringLiteral("Label7"), twipRect(360, 480, 2295, 375), QStringLiteral("Please wait..."));
    lbProgress = addLabel(picProgress, QStringLiteral("lbProgress"), twipRect(720, 1080, 5655, 255),
                          QStringLiteral("Opening MYOB Companyfile"), Qt::AlignHCenter | Qt::AlignVCenter);
    Progress = addControl<QProgressBar>(picProgress, QStringLiteral("Progress"), twipRect(720, 1440, 5655, 255));
    Progress->setRange(0, 100 * kBarScale);
    Progress->setValue(0);
    Progress->setTextVisible(false);

    addNavigation();
    wcmdCancel = addCommand(fraNavigate, QStringLiteral("wcmdCancel"), twipRect(6000, 240, 1095, 375),
                            QStringLiteral("Cancel"), designFont(QStringLiteral("Arial"), 9.75, true, true));
    Back0 = addImage(this, QStringLiteral("Back0"), twipRect(3840, 3360, 480, 480), Artwork::Back);
    Next0 = addImage(this, QStringLiteral("Next0"), twipRect(3960, 3120, 480, 480), Artwork::Next);

    connect(wcmdCancel, &controls::LabelControl::Click, this, &FrmTransfer::wcmdCancel_Click);
    setCancelCommand(wcmdCancel);
}

FrmTransfer::~FrmTransfer() = default;

void FrmTransfer::Load() { markLoaded(); }

void FrmTransfer::Show() {
    if (!IsLoaded()) Load();
    showCentred();
    Form_Activate();
}

void FrmTransfer::Form_Activate() {
    if (running_) return;
    running_ = true;
    transfer::TransferSession session{transferCancelled_, *display_};
    std::string companyFile;
    ignoringErrors([&] {
        if (pages_.connect) companyFile = pages_.connect->txtMYOBCompanyfile->text().toStdString();
    });
    transfer::RunTransfer(session, companyFile);
    // A phase stopped by the user's cancel reports itself as failed; the log says why.
    if (cancelledByUser_ && transferCancelled_ && !globals::TransferCompleted)
        merrorhandler::WriteLog(kCancelledByUserText);
    cancelledByUser_ = false;
    ignoringErrors([&] {
        // Unloaded while the transfer ran: the program is ending, and its summary page is gone.
        if (IsLoaded() && pages_.finish) pages_.finish->Show();
        hide();
        vb::DoEvents();
    });
    running_ = false;
}

void FrmTransfer::wcmdCancel_Click() {
    if (seam::MsgBox("Are you sure?", seam::vbQuestion + seam::vbYesNo, "Cancel Transfer") == seam::vbYes) {
        transferCancelled_ = true;
        cancelledByUser_ = true;
    }
}

void FrmTransfer::keepCancelledOnceUnloaded() {
    if (running_ && !IsLoaded()) transferCancelled_ = true;
}

bool FrmTransfer::onUnload() {
    if (globals::ShuttingDown) {
        // The program is ending: a transfer still running stops at its next check.
        if (running_) transferCancelled_ = true;
        return true;
    }
    ignoringErrors([this] { wcmdCancel_Click(); });
    return false;
}

std::unique_ptr<TransferPage> makeTransferPage(ProgramPages& pages) { return std::make_unique<FrmTransfer>(pages); }

}  // namespace pages
