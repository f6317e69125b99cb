#pragma once
// The program's seam as the Qt program fills it: message boxes and the open dialog as real Qt
// dialogs, sleeping in a local event loop that keeps the pages painting, yielding through Qt's
// event processing, the hourglass as Qt's override cursor, the single-instance check by a lock
// file, and other threads' work for the user-interface thread queued on the event loop.

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "seam/file_dialog.hpp"
#include "seam/message_box.hpp"

namespace app {

// Installs every handler and hook; call once, after the QApplication exists. The single-instance
// lock lies in `programFolder`; an empty one means no check, as a lock file that cannot be opened.
void installQtSeam(const std::string& programFolder);
// Takes back the handler that queues other threads' work on the application's event loop; call
// before the QApplication goes, so that no thread posts to it afterwards.
void removeUiWorkHandler();

// The message box's buttons and icon for a message-box style (buttons in the low 3 bits, the
// icon in the next 3), and the seam's answer for the button pressed.
QMessageBox::StandardButtons messageBoxButtons(int style);
QMessageBox::Icon messageBoxIcon(int style);
int messageBoxAnswer(QMessageBox::StandardButton button, int style);
// The box's title: "Tessaline" when the caller gave none.
QString messageBoxTitle(const std::string& title);

// Qt's name filters for a common-dialog filter text, "Description (*.a *.b)" per entry, each pattern
// also in lower and upper case, since names here are case-sensitive where the dialog's were not.
QStringList qtNameFilters(const std::string& filter);

// The message box the seam shows for a request, not yet shown. It is at least as wide as its
// title needs on a window's title bar, so that the desktop does not cut the title short.
std::unique_ptr<QMessageBox> makeMessageBox(const seam::MessageBoxRequest& request, QWidget* parent = nullptr);
// The width a title needs on a title bar: its text in a bold face, with room for the bar's
// icon and buttons.
int titleBarWidth(const QString& title);

// The open dialog the seam shows for a request, not yet shown. Its list of file types shows
// each entry's description as the program wrote it; the patterns that filter stay unseen.
std::unique_ptr<QFileDialog> makeOpenDialog(const seam::OpenFileRequest& request, QWidget* parent = nullptr);

}  // namespace app
