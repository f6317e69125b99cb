#include "app/qt_seam.hpp"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QTimer>

#include "seam/clock.hpp"
#include "seam/file_dialog.hpp"
#include "seam/message_box.hpp"
#include "seam/single_instance.hpp"
#include "seam/ui_work.hpp"
#include "vb/hooks.hpp"

namespace app {

namespace {

constexpr const char* kProgramTitle = "Tessaline";

int showMessageBox(const seam::MessageBoxRequest& request) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(request, QApplication::activeWindow());
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    return messageBoxAnswer(pressed, request.style);
}

std::optional<std::string> showOpenDialog(const seam::OpenFileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = makeOpenDialog(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().constFirst().toStdString();
}

void sleepPainting(std::uint32_t milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

bool hourglassShown = false;

void setMousePointer(int pointer) {
    if (pointer == vb::vbHourglass) {
        if (!hourglassShown) QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglassShown = true;
    } else if (pointer == vb::vbDefault && hourglassShown) {
        QApplication::restoreOverrideCursor();
        hourglassShown = false;
    }
}

}  // namespace

QMessageBox::StandardButtons messageBoxButtons(int style) {
    switch (style & 7) {
        case seam::vbOKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case seam::vbAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case seam::vbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case seam::vbYesNo: return QMessageBox::Yes | QMessageBox::No;
        case seam::vbRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
        default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon messageBoxIcon(int style) {
    switch (style & 0x70) {
        case seam::vbCritical: return QMessageBox::Critical;
        case seam::vbQuestion: return QMessageBox::Question;
        case seam::vbExclamation: return QMessageBox::Warning;
        case seam::vbInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

int messageBoxAnswer(QMessageBox::StandardButton button, int style) {
    switch (button) {
        case QMessageBox::Ok: return seam::vbOK;
        case QMessageBox::Cancel: return seam::vbCancel;
        case QMessageBox::Abort: return seam::vbAbort;
        case QMessageBox::Retry: return seam::vbRetry;
        case QMessageBox::Ignore: return seam::vbIgnore;
        case QMessageBox::Yes: return seam::vbYes;
        case QMessageBox::No: return seam::vbNo;
        default:
            // Closed without a button: the box's way out (Cancel, else No, else OK).
            switch (style & 7) {
                case seam::vbOKCancel:
                case seam::vbYesNoCancel:
                case seam::vbRetryCancel: return seam::vbCancel;
                case seam::vbYesNo: return seam::vbNo;
                case seam::vbAbortRetryIgnore: return seam::vbAbort;
                default: return seam::vbOK;
            }
    }
}

QString messageBoxTitle(const std::string& title) {
    return QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title);
}

QStringList qtNameFilters(const std::string& filter) {
    QStringList filters;
    for (const seam::FileFilter& entry : seam::parseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns) {
            const QString p = QString::fromStdString(pattern);
            for (const QString& form : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(form)) patterns << form;
        }
        QString description = QString::fromStdString(entry.description);
        filters << (patterns.isEmpty() ? description : description + QStringLiteral(" (") + patterns.join(' ') + ')');
    }
    return filters;
}

int titleBarWidth(const QString& title) {
    QFont face = QApplication::font();
    face.setBold(true);
    // Room for the bar's icon and up to three buttons, and the margins around the text.
    constexpr int kBarControls = 4 * 24 + 32;
    return QFontMetrics(face).horizontalAdvance(title) + kBarControls;
}

std::unique_ptr<QMessageBox> makeMessageBox(const seam::MessageBoxRequest& request, QWidget* parent) {
    const QString title = messageBoxTitle(request.title);
    auto box = std::make_unique<QMessageBox>(messageBoxIcon(request.style), title,
                                             QString::fromStdString(request.prompt),
                                             messageBoxButtons(request.style), parent);
    box->setWindowModality(Qt::ApplicationModal);
    // A message box sizes itself to its text and buttons alone; a short question under a long
    // title would have its title cut on the title bar. A spacer across the box's grid keeps it
    // wide enough.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

std::unique_ptr<QFileDialog> makeOpenDialog(const seam::OpenFileRequest& request, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(request.title),
                                                QString::fromStdString(request.initialFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode((request.flags & seam::OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program's own dialog on every desktop, so that the list of file types reads as the
    // program wrote it: each description whole, the patterns Qt filters by not shown after it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(qtNameFilters(request.filter));
    if (!request.defaultExtension.empty()) dialog->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    return dialog;
}

void installQtSeam(const std::string& programFolder) {
    seam::setMessageBoxHandler(showMessageBox);
    seam::setOpenFileDialogHandler(showOpenDialog);
    seam::setSleepHandler(sleepPainting);
    if (!programFolder.empty()) {
        const std::string lockFile = seam::instanceLockPath(programFolder);
        seam::setInstanceCheckHandler([lockFile] { return seam::lockHeldElsewhere(lockFile); });
    }
    vb::setDoEventsHook([] { QCoreApplication::processEvents(); });
    // The loop waking from a wait is a turn too: what another process changed while the program
    // waited for the user (the registry) is looked at again before the user's action runs.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     [] { vb::messageLoopTurned(); });
    vb::setMousePointerHook(setMousePointer);
    // Posting an event is safe from any thread; the work then runs in the event loop.
    seam::setUiWorkHandler([](seam::UiWork work) {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
    });
}

void removeUiWorkHandler() { seam::setUiWorkHandler(nullptr); }

}  // namespace app
