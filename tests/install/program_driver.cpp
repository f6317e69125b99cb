// Drives the program as a user would, for the install test. Preloaded into the installed
// program (LD_PRELOAD), it starts with the program's QApplication and then, on a short timer:
//   - once the connection page has opened, types the company file's path
//     (TESSALINE_DRIVE_COMPANYFILE) into it and presses Connect;
//   - while the transfer page is up, notes whether the connection page is still visible;
//   - once the summary page has opened, notes its counts, presses Help and then Close.
// Every message box that appears is noted and closed. Notes go, one per line as
// "what<TAB>text", to the file TESSALINE_DRIVE_REPORT. The program itself is not changed: the
// pages are found by their object names and pressed through their public slots.
//
// A page is visible before its activation has filled it (the summary page shows its design
// counts, "0 of 0", until then), and a busy machine may run the timer in between. So the driver
// acts on a page only in the state its activation leaves, never on its being visible alone.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

enum class Stage { WaitingForConnect, Transferring, Closing };
Stage stage = Stage::WaitingForConnect;
bool noted = false;

void note(const std::string& what, const QString& text) {
    const char* report = std::getenv("TESSALINE_DRIVE_REPORT");
    if (!report) return;
    std::ofstream(report, std::ios::app) << what << '\t' << text.simplified().toStdString() << '\n';
}

QWidget* visiblePage(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

// The connection page once its activation has run: visible, the focus on Connect.
QWidget* openedConnectionPage() {
    QWidget* page = visiblePage("FrmConnect");
    if (!page || !page->focusWidget()) return nullptr;
    return page->focusWidget()->objectName() == QLatin1String("wcmdOK") ? page : nullptr;
}

// The summary page once the transfer page has handed over to it: the transfer page shows it,
// which fills its counts and texts, and only then hides itself.
QWidget* openedSummaryPage() {
    QWidget* page = visiblePage("FrmFinish");
    return page && !visiblePage("FrmTransfer") ? page : nullptr;
}

QString textOf(QWidget* page, const char* child) {
    const auto* box = page->findChild<QLineEdit*>(QLatin1String(child));
    return box ? box->text() : QString();
}

void closeMessageBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        note("box", box->windowTitle() + QStringLiteral(": ") + box->text());
        box->done(QMessageBox::Cancel);
    }
}

void tick() {
    closeMessageBoxes();
    switch (stage) {
        case Stage::WaitingForConnect:
            if (QWidget* connect = openedConnectionPage()) {
                if (auto* file = connect->findChild<QLineEdit*>(QStringLiteral("txtMYOBCompanyfile")))
                    file->setText(QString::fromLocal8Bit(std::getenv("TESSALINE_DRIVE_COMPANYFILE")));
                stage = Stage::Transferring;
                // Queued: Connect runs the whole transfer, with this timer still ticking inside.
                QMetaObject::invokeMethod(connect, "wcmdOK_Click", Qt::QueuedConnection);
            }
            return;
        case Stage::Transferring:
            if (!noted && visiblePage("FrmTransfer")) {
                noted = true;
                note("connect page during transfer", visiblePage("FrmConnect") ? "visible" : "hidden");
            }
            if (QWidget* finish = openedSummaryPage()) {
                stage = Stage::Closing;
                note("transferred", textOf(finish, "txtTransfer"));
                note("updated", textOf(finish, "txtUpdated"));
                note("rejected", textOf(finish, "txtRejected"));
                if (const auto* summary = finish->findChild<QLabel*>(QStringLiteral("lbTransferSummary")))
                    note("summary", summary->text());
                QMetaObject::invokeMethod(finish, "wcmdHelp_Click", Qt::DirectConnection);
                QMetaObject::invokeMethod(finish, "wcmdClose_Click", Qt::QueuedConnection);
            }
            return;
        case Stage::Closing:
            return;
    }
}

void startDriving() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, &tick);
    timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
