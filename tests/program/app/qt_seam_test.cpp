// The Qt seam: message-box styles to Qt's buttons and icons and back, the default title, the
// common dialog's filter as Qt's name filters, and other threads' work run in the event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <thread>
#include <vector>

#include "app/qt_seam.hpp"
#include "seam/message_box.hpp"
#include "seam/ui_work.hpp"
#include "vb/hooks.hpp"

namespace {

// Each style value yields the buttons and icon a box shows; a style with no icon part, as 0, gives
// NoIcon, and the raw 36 is checked both ways, Yes/No buttons and the question icon.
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

// Takes the button the box ended with and the box's style, and returns the runtime's answer
// number.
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

// An empty title falls back to the program's name; any other title is kept as given.
TEST(QtSeamTest, ABoxWithoutATitleCarriesTheProgramsTitle) {
    EXPECT_EQ(app::messageBoxTitle(""), "Tessaline");
    EXPECT_EQ(app::messageBoxTitle("Update Reminder"), "Update Reminder");
}

// The filter alternates descriptions and patterns separated by '|', ending in one. Each
// ';'-separated pattern becomes a space-separated entry beside its upper-case form, so *.dat also
// matches FILE.DAT on a case-sensitive file system; *.*, the same in either case, appears once.
// The description is kept as written, even its own pattern list.
TEST(QtSeamTest, TheFilterMatchesEitherLetterCase) {
    EXPECT_EQ(app::qtNameFilters("MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm|All|*.*|"),
              (QStringList{"MYOB Files (*.prm, *.dat, *.pls, *.dbc) (*.dat *.DAT *.prm *.PRM)", "All (*.*)"}));
}

// One message box to open: style is the raw runtime number, and title may be empty to take the
// program's title.
struct TitledBox {
    const char* name;
    const char* prompt;
    int style;
    const char* title;
};
void PrintTo(const TitledBox& c, std::ostream* os) { *os << c.name; }

class MessageBoxWidth : public ::testing::TestWithParam<TitledBox> {};

// The desktop cuts a title that does not fit the title bar ("Canc… nsfer"): the box is made
// wide enough for its title, however short its text.
TEST_P(MessageBoxWidth, FitsItsTitleOnTheTitleBar) {
    const TitledBox& c = GetParam();
    const std::unique_ptr<QMessageBox> box = app::makeMessageBox({c.prompt, c.style, c.title});
    box->show();  // a message box takes its size when shown
    const QString title = app::messageBoxTitle(c.title);
    EXPECT_EQ(box->windowTitle(), title);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.prompt));
    EXPECT_GE(box->width(), app::titleBarWidth(title));
    // titleBarWidth must exceed the title's own text advance in the box font, so a box sized only
    // for the text would still cut the title.
    EXPECT_GT(app::titleBarWidth(title), QFontMetrics(box->font()).horizontalAdvance(title));
    box->hide();
}

// Short prompts with longer titles, and an empty title whose program title must fit as well; the
// third prompt also carries a CR LF line break.
INSTANTIATE_TEST_SUITE_P(
    QtSeam, MessageBoxWidth,
    ::testing::Values(TitledBox{"CancelTransfer", "Are you sure?", 36, "Cancel Transfer"},
                      TitledBox{"InstallDriver", "Could not locate MYOB ODBC Driver!", 68, "Install MYOB ODBC"},
                      TitledBox{"ProgramsTitle", "File not found\r\n/opt/launch.chm", 0, ""}),
    [](const ::testing::TestParamInfo<TitledBox>& info) { return std::string(info.param.name); });

// OFN_FILEMUSTEXIST makes the dialog accept only existing files. The type list is found by Qt's
// own widget name, so only in Qt's non-native dialog; it shows each description as written while
// the name filters underneath still carry the patterns.
TEST(QtSeamTest, TheFileTypesReadAsTheProgramWroteThemAndStillFilter) {
    seam::OpenFileRequest request;
    request.title = "Open your MYOB File";
    request.filter = "MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm;*.pls;*.dbc|";
    request.initialFolder = testing::TempDir();
    request.flags = seam::OFN_FILEMUSTEXIST;
    const std::unique_ptr<QFileDialog> dialog = app::makeOpenDialog(request);

    EXPECT_EQ(dialog->windowTitle(), "Open your MYOB File");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), app::qtNameFilters(request.filter)) << "the patterns still filter";
    const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr) << "the program's own dialog, whatever the desktop";
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), "MYOB Files (*.prm, *.dat, *.pls, *.dbc)");
    // With no default extension nothing is appended to a typed name; the second dialog below sets
    // prm and gets it as the default suffix.
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());

    // A description using ';' inside its brackets, plus a catch-all entry: the combo keeps both
    // descriptions, in order.
    request.filter = "MYOB Company Files (*.prm; *.dat; *.pls; *.dbc)|*.prm;*.dat;*.pls;*.dbc|All Files (*.*)|*.*|";
    request.defaultExtension = "prm";
    const std::unique_ptr<QFileDialog> older = app::makeOpenDialog(request);
    const auto* olderTypes = older->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(olderTypes, nullptr);
    EXPECT_EQ(olderTypes->itemText(0), "MYOB Company Files (*.prm; *.dat; *.pls; *.dbc)");
    EXPECT_EQ(olderTypes->itemText(1), "All Files (*.*)");
    EXPECT_EQ(older->defaultSuffix(), "prm");
}

// Qt stacks override cursors, one restore per set; two hourglass calls and one default must still
// leave none, which the seam has to hold across repeated calls.
TEST(QtSeamTest, TheHourglassIsTheOverrideCursorUntilTheDefaultComesBack) {
    app::installQtSeam(testing::TempDir());
    vb::SetMousePointer(vb::vbHourglass);
    vb::SetMousePointer(vb::vbHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    vb::SetMousePointer(vb::vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one restore undoes both hourglass calls";
    // Removes the hooks installQtSeam set, so later cases do not reach Qt through them.
    vb::setMousePointerHook(nullptr);
    vb::setDoEventsHook(nullptr);
}

// The loop waking for what came while the program waited is a turn of the message loop, as a
// DoEvents is: what another process changed meanwhile (the registry) is looked at again before
// the user's action runs.
TEST(QtSeamTest, TheLoopWakingIsATurnOfTheMessageLoop) {
    app::installQtSeam(testing::TempDir());
    // A count of message-loop turns; any wake of the Qt loop must raise it.
    const std::uint64_t before = vb::turnsOfTheMessageLoop();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);  // the loop waits, then wakes for the timer
    loop.exec();
    EXPECT_GT(vb::turnsOfTheMessageLoop(), before);
    vb::setMousePointerHook(nullptr);
    vb::setDoEventsHook(nullptr);
}

TEST(QtSeamTest, OtherThreadsWorkRunsInTheEventLoopUntilTheHandlerIsRemoved) {
    app::installQtSeam(testing::TempDir());
    const QThread* uiThread = QThread::currentThread();
    std::vector<bool> ranOnTheUiThread;
    // The work is posted from a separate thread that is joined before the check, so anything
    // already run would have run on that thread.
    std::thread([&] { seam::PostUiWork([&] { ranOnTheUiThread.push_back(QThread::currentThread() == uiThread); }); })
        .join();
    EXPECT_TRUE(ranOnTheUiThread.empty()) << "queued, not run by the posting thread";
    // Delivers the posted event on this thread, which runs the queued work here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ranOnTheUiThread, std::vector<bool>{true});

    // Without the handler, posted work stays in the seam's own queue: the event loop delivers
    // nothing, and RunPendingUiWork runs the one item and returns the count.
    app::removeUiWorkHandler();
    seam::PostUiWork([&] { ranOnTheUiThread.push_back(true); });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ranOnTheUiThread.size(), 1u) << "nothing reaches the event loop once the handler is gone";
    EXPECT_EQ(seam::RunPendingUiWork(), 1u);
    vb::setMousePointerHook(nullptr);
    vb::setDoEventsHook(nullptr);
}

}  // namespace
