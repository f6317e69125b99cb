// The Qt seam: message-box styles to Qt's buttons and icons and back, the default title, and
// the common dialog's filter as Qt's name filters.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/qt_seam.hpp"
#include "seam/message_box.hpp"
#include "vb/hooks.hpp"

namespace {

TEST(QtSeamTest, StylesGiveTheirButtonsAndIcons) {
    EXPECT_EQ(app::messageBoxButtons(seam::vbOKOnly + seam::vbCritical), QMessageBox::Ok);
    EXPECT_EQ(app::messageBoxButtons(seam::vbOKCancel + seam::vbInformation), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(app::messageBoxButtons(seam::vbYesNoCancel + seam::vbInformation),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(app::messageBoxButtons(36), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(app::messageBoxIcon(16), QMessageBox::Critical);
    EXPECT_EQ(app::messageBoxIcon(36), QMessageBox::Question);
    EXPECT_EQ(app::messageBoxIcon(48), QMessageBox::Warning);
    EXPECT_EQ(app::messageBoxIcon(65), QMessageBox::Information);
    EXPECT_EQ(app::messageBoxIcon(0), QMessageBox::NoIcon);
}

TEST(QtSeamTest, ButtonsAnswerAsTheRuntimeNumbersThem) {
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::Ok, 0), seam::vbOK);
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::Cancel, 1), seam::vbCancel);
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::Yes, 4), seam::vbYes);
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::No, 4), seam::vbNo);
    // A box closed without a button takes its way out.
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::NoButton, seam::vbYesNoCancel), seam::vbCancel);
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::NoButton, seam::vbYesNo), seam::vbNo);
    EXPECT_EQ(app::messageBoxAnswer(QMessageBox::NoButton, seam::vbOKOnly), seam::vbOK);
}

TEST(QtSeamTest, ABoxWithoutATitleCarriesTheProgramsTitle) {
    EXPECT_EQ(app::messageBoxTitle(""), "Tessaline");
    EXPECT_EQ(app::messageBoxTitle("Update Reminder"), "Update Reminder");
}

TEST(QtSeamTest, TheFilterMatchesEitherLetterCase) {
    EXPECT_EQ(app::qtNameFilters("MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm|All|*.*|"),
              (QStringList{"MYOB Files (*.prm, *.dat, *.pls, *.dbc) (*.dat *.DAT *.prm *.PRM)", "All (*.*)"}));
}

TEST(QtSeamTest, TheHourglassIsTheOverrideCursorUntilTheDefaultComesBack) {
    app::installQtSeam(testing::TempDir());
    vb::SetMousePointer(vb::vbHourglass);
    vb::SetMousePointer(vb::vbHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    vb::SetMousePointer(vb::vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one restore undoes both hourglass calls";
    vb::setMousePointerHook(nullptr);
    vb::setDoEventsHook(nullptr);
}

}  // namespace
