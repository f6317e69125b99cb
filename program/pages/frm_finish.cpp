/*
 * Builds the summary page and shows the counters and texts that the connection and transfer pages
 * left in globals. Show loads the page on demand, then Form_Activate copies the release text, the
 * last-connection texts and the three counters into it. Unless TransferCompleted is set, the
 * heading and body are replaced by a failure notice. Closing unloads this page, whose onUnload may
 * first offer an update, then sets ShuttingDown and unloads the other two pages.
 */
#include "pages/frm_finish.hpp"

#include <chrono>
#include <ctime>

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/label_control.hpp"
#include "pages/frm_connect.hpp"
#include "pages/page_style.hpp"
#include "pages/transfer_page.hpp"
#include "pages/twips.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "state/program_settings.hpp"
#include "state/registry_helper_client.hpp"
#include "support/support.hpp"
#include "vb/strings.hpp"

namespace pages {

namespace {

std::string reminderText() {
    return std::string("An Updated version of Tessaline is Now Available!") + kCRLF + kCRLF +
           "To Learn how these updated features get even more from MYOB and Outlook " + kCRLF +
           "or to download the update click 'Yes'. " + kCRLF + kCRLF + "Choose 'Cancel' to be Reminded Again Later.";
}

// True when the local date of `now` lies in August 2004.
bool inAugust2004(seam::Clock::time_point now) {
    // The time point goes through time_t to local time with the POSIX localtime_r.
    const std::time_t t = seam::Clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets before the year and month are
    // compared.
    return local.tm_year + 1900 == 2004 && local.tm_mon + 1 == 8;
}

// Counts are centred and read-only. The design text is replaced on activation.
QLineEdit* addCountBox(QWidget* parent, const QString& name, const QRect& place, const QString& designText) {
    auto* box = addControl<QLineEdit>(parent, name, place, designText);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    return box;
}

}  // namespace

FrmFinish::FrmFinish(ProgramPages& pages) : Page(pages, QStringLiteral("FrmFinish")) {
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));

    addLeftInfoBox(this, twipRect(0, 2280, 2655, 255));

    picFinish = addPanel(this, QStringLiteral("picFinish"), twipRect(2870, 120, 4420, 3960));
    lbFinishHdr = addLabel(picFinish, QStringLiteral("lbFinishHdr"), twipRect(120, 120, 4095, 255),
                           QStringLiteral("Transfer Finished."), Qt::AlignHCenter | Qt::AlignTop);
    lbFinishHdr->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    paintColors(*lbFinishHdr, headerBandColor(), Qt::black);
    lbFinishBody = addLabel(picFinish, QStringLiteral("lbFinishBody"), twipRect(120, 480, 4095, 735),
                            QStringLiteral(" Your Microsoft OutLook Contacts folder will now contain an up-to-date "
                                           "list of Cards from your MYOB Companyfile."));
    lbFinishBody->setWordWrap(true);
    lbTransferSummary = addLabel(picFinish, QStringLiteral("lbTransferSummary"), twipRect(120, 1560, 2295, 375),
                                 QStringLiteral("Transfer Summary"));
    lbTransferSummary->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    // Each counter row: its label at 240, the count at 1200 (1335 x 285), the unit at 2640.
    struct Row {
        QLabel*& label;
        QLineEdit*& count;
        QLabel*& unit;
        const char* labelName;
        const char* countName;
        const char* unitName;
        const char* labelText;
        const char* countText;
        const char* unitText;
        int top;
    };
    // Rows are 480 twips apart: 2040, 2520 and 3000.
    const Row rows[] = {
        {lbTransfd, txtTransfer, lbCards, "lbTransfd", "txtTransfer", "lbCards", "Transferred", "0 of 0",
         "MYOB Card items. ", 2040},
        {lbUpdated, txtUpdated, lbContacts, "lbUpdated", "txtUpdated", "lbContacts", "Updated", "0",
         "Existing Outlook items. ", 2520},
        {lbRejected, txtRejected, lbItems, "lbRejected", "txtRejected", "lbItems", "Rejected", "0",
         "Duplicate items. ", 3000},
    };
    for (const Row& row : rows) {
        row.label = addLabel(picFinish, QString::fromUtf8(row.labelName), twipRect(240, row.top, 915, 285),
                             QString::fromUtf8(row.labelText), Qt::AlignLeft | Qt::AlignVCenter);
        row.count = addCountBox(picFinish, QString::fromUtf8(row.countName), twipRect(1200, row.top, 1335, 285),
                                QString::fromUtf8(row.countText));
        row.unit = addLabel(picFinish, QString::fromUtf8(row.unitName), twipRect(2640, row.top, 1695, 285),
                            QString::fromUtf8(row.unitText), Qt::AlignLeft | Qt::AlignVCenter);
    }

    addNavigation();
    wcmdClose = addCommand(fraNavigate, QStringLiteral("wcmdClose"), twipRect(5760, 240, 1335, 375),
                           QStringLiteral("Close"), designFont(QStringLiteral("Arial"), 9.75, true, true));

    connect(wcmdClose, &controls::LabelControl::Click, this, &FrmFinish::wcmdClose_Click);
    // Close is all that is left to do: Escape and Enter close, and the page opens on Close.
    setCancelCommand(wcmdClose);
    setDefaultCommand(wcmdClose);
}

// Loading only marks the page, because the constructor already built its controls.
void FrmFinish::Load() { markLoaded(); }

void FrmFinish::Show() {
    // Show also works when nothing has loaded the page first.
    if (!IsLoaded()) Load();
    showCentred();
    Form_Activate();
}

void FrmFinish::Form_Activate() {
    ignoringErrors([this] {
        // The release text is copied from the connection page's label, which that page's Load
        // filled, when that page exists.
        if (pages_.connect) lbRev->setText(pages_.connect->lbRev->text());
    });
    ignoringErrors([this] {
        lbLastConnect->setText(QString::fromStdString(globals::LastConnectText));
        lbLastCompanyfile->setText(QString::fromStdString(globals::LastCompanyText));
    });
    ignoringErrors([this] {
        // Shown as transferred of total, e.g. 37 transferred of 40 reads "37 of 40".
        txtTransfer->setText(QString::number(globals::CardsTransferred.value()) + QStringLiteral(" of ") +
                             QString::number(globals::CardsTotal.value()));
    });
    ignoringErrors([this] {
        txtUpdated->setText(QString::number(globals::ContactsUpdated.value()));
        txtRejected->setText(QString::number(globals::CardsRejected.value()));
    });
    ignoringErrors([this] { wcmdClose->setFocus(Qt::OtherFocusReason); });
    // A completed transfer keeps the design texts. Otherwise the summary turns red on white and
    // the body changes.
    if (globals::TransferCompleted) return;
    ignoringErrors([this] {
        lbTransferSummary->setText(QStringLiteral("Transfer Failed"));
        paintColors(*lbTransferSummary, Qt::white, QColor(255, 0, 0));
        lbFinishBody->setText(QStringLiteral("The transfer did not complete. If Outlook "
                                             "contains partially filled folders you can delete "
                                             "these by right clicking on the folder and selecting "
                                             "'Remove'."));
    });
}

// Unload runs onUnload, which ends the program.
void FrmFinish::wcmdClose_Click() { Unload(); }

void FrmFinish::remindOfUpdate() {
    // The helper is built inside the guarded block; if that fails, it stays null and the reminder
    // text stays empty.
    std::unique_ptr<settings::RegistryHelperClient> helper;
    std::string reminder;
    ignoringErrors([&] {
        helper = std::make_unique<settings::RegistryHelperClient>();
        reminder = helper->ReadValue(settings::kSettingsKey, "Reminder");
    });
    bool due = false;
    // Due only in the tested month and while the trimmed saved reminder differs from the declined
    // marker.
    ignoringErrors([&] { due = inAugust2004(seam::Now()) && vb::Trim(reminder) != kReminderDeclined; });
    if (!due) return;
    // A failing message box leaves the answer at Cancel, which does nothing, so the reminder comes
    // again next time.
    int answer = seam::vbCancel;
    ignoringErrors([&] { answer = seam::MsgBox(reminderText(), seam::vbYesNoCancel + seam::vbInformation, "Update Reminder"); });
    if (answer == seam::vbNo) {
        ignoringErrors([&] {
            // Built again here if the first attempt failed.
            if (!helper) helper = std::make_unique<settings::RegistryHelperClient>();
            // No stores the declined marker, so later runs skip the reminder.
            helper->WriteValue(settings::kSettingsKey, "Reminder", kReminderDeclined);
        });
    } else if (answer == seam::vbYes) {
        ignoringErrors([] { support::OpenDocument(settings::DownloadAddress(), ""); });
    }
}

bool FrmFinish::onUnload() {
    // Another page started the shutdown: unload without reminding and without unloading the
    // others.
    if (globals::ShuttingDown) return true;
    remindOfUpdate();
    // Set before the other pages unload, so their unload handlers return at once.
    ignoringErrors([] { globals::ShuttingDown = true; });
    unloadIgnoringErrors(pages_.connect);
    unloadIgnoringErrors(pages_.transfer);
    return true;
}

}  // namespace pages
