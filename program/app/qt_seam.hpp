#pragma once
// The program's seam as the Qt program fills it: message boxes and the open dialog as real Qt
// dialogs, sleeping in a local event loop that keeps the pages painting, yielding through Qt's
// event processing, the hourglass as Qt's override cursor, and the single-instance check by a
// lock file.

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <string>

namespace app {

// Installs every handler and hook; call once, after the QApplication exists.
void installQtSeam(const std::string& programFolder);

// The message box's buttons and icon for a message-box style (buttons in the low 3 bits, the
// icon in the next 3), and the seam's answer for the button pressed.
QMessageBox::StandardButtons messageBoxButtons(int style);
QMessageBox::Icon messageBoxIcon(int style);
int messageBoxAnswer(QMessageBox::StandardButton button, int style);
// The box's title: "Tessaline" when the caller gave none.
QString messageBoxTitle(const std::string& title);

// Qt's name filters for a common-dialog filter text: "Description (*.a *.b)" per entry. Each
// pattern is given in lower and upper case too, since names on this system are case-sensitive
// where the dialog's were not.
QStringList qtNameFilters(const std::string& filter);

}  // namespace app
