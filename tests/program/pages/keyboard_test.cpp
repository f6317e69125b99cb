// The pages' keyboard habits: Escape is the connection page's Cancel and the summary page's
// Close, pressed wherever the focus is; Enter is the connection page's Connect and the summary
// page's Close (on which that page opens) unless the focused command takes Enter itself.

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "controls/label_control.hpp"
#include "pages_fixture.hpp"

namespace pagestest {
namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The control that has the focus when the key is pressed.
    std::function<QWidget*(pages::FrmConnect&, pages::FrmFinish&)> focused;
    bool endsTheProgram;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTest : public PagesTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void press(const KeyCase& c, QWidget& page) {
        QWidget* target = c.focused(*connect, *finish);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(page.focusWidget(), target);
        QTest::keyClick(target, c.key, c.modifiers);
    }
    void expectEnded(bool ended) {
        EXPECT_EQ(programEnds, ended ? 1 : 0);
        EXPECT_EQ(connect->IsLoaded(), !ended);
        EXPECT_EQ(finish->IsLoaded(), !ended);
        EXPECT_EQ(globals::ShuttingDown, ended);
    }
};

using ConnectKeys = KeyTest;

TEST_P(ConnectKeys, EscapeIsCancel) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(connect->Load());
    connect->Show();
    press(c, *connect);
    expectEnded(c.endsTheProgram);
    if (c.endsTheProgram) {
        EXPECT_EQ(transfer->calls.back(), "Unload");
    }
    EXPECT_TRUE(boxes.empty()) << "Cancel asks nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ConnectKeys,
    ::testing::Values(
        KeyCase{"EscapeOnConnect", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect& p, pages::FrmFinish&) -> QWidget* { return p.wcmdOK; }, true},
        KeyCase{"EscapeInTheFileBox", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect& p, pages::FrmFinish&) -> QWidget* { return p.txtMYOBCompanyfile; }, true},
        KeyCase{"EscapeOnAClosedList", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect& p, pages::FrmFinish&) -> QWidget* { return p.cbRuleOptions; }, true},
        KeyCase{"ShiftEscapeIsNotCancel", Qt::Key_Escape, Qt::ShiftModifier,
                [](pages::FrmConnect& p, pages::FrmFinish&) -> QWidget* { return p.txtMYOBCompanyfile; }, false}),
    CaseName());

struct EnterCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<QWidget*(pages::FrmConnect&)> focused;
    // What the key did: "Connect", "Browse" or "" (nothing).
    const char* pressed;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class ConnectEnter : public PagesTest, public ::testing::WithParamInterface<EnterCase> {};

// Connect is the page's default command, drawn bold: Enter wherever the focused control leaves
// it, above all right after typing the company file's path.
TEST_P(ConnectEnter, EnterIsConnect) {
    const EnterCase& c = GetParam();
    ASSERT_TRUE(connect->Load());
    connect->Show();
    connect->txtMYOBCompanyfile->setText("/data/acme.dat");
    QWidget* target = c.focused(*connect);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(connect->focusWidget(), target);
    QTest::keyClick(target, c.key, c.modifiers);

    const std::string pressed = c.pressed;
    EXPECT_EQ(steps->calls, pressed == "Connect"
                                ? (std::vector<std::string>{"MYOBExists /data/acme.dat", "CreateWorkSpace",
                                                            "LoadWorkspaceObjects"})
                                : std::vector<std::string>{});
    EXPECT_EQ(dialogs.size(), pressed == "Browse" ? 1u : 0u);
    EXPECT_EQ(programEnds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ConnectEnter,
    ::testing::Values(
        EnterCase{"EnterInTheFileBox", Qt::Key_Return, Qt::NoModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.txtMYOBCompanyfile; }, "Connect"},
        EnterCase{"KeypadEnterInTheFileBox", Qt::Key_Enter, Qt::KeypadModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.txtMYOBCompanyfile; }, "Connect"},
        EnterCase{"EnterOnAClosedList", Qt::Key_Return, Qt::NoModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.cbFilterOptions; }, "Connect"},
        EnterCase{"EnterOnTheFoldersBox", Qt::Key_Return, Qt::NoModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.ChkUseFolders; }, "Connect"},
        EnterCase{"EnterOnConnect", Qt::Key_Return, Qt::NoModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.wcmdOK; }, "Connect"},
        // A focused command takes Enter itself.
        EnterCase{"EnterOnBrowseIsBrowse", Qt::Key_Return, Qt::NoModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.cmdBrowseMYOBFile; }, "Browse"},
        EnterCase{"ShiftEnterIsNotConnect", Qt::Key_Return, Qt::ShiftModifier,
                  [](pages::FrmConnect& p) -> QWidget* { return p.txtMYOBCompanyfile; }, ""}),
    CaseName());

using FinishKeys = KeyTest;

TEST_P(FinishKeys, EscapeAndEnterClose) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(connect->Load());
    globals::TransferCompleted = true;
    finish->Show();
    press(c, *finish);
    expectEnded(c.endsTheProgram);
    if (!c.endsTheProgram) {
        // Enter on Help is Help's: the help document (none here) is opened instead.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt.rfind("File not found\r\n", 0), 0u) << boxes[0].prompt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FinishKeys,
    ::testing::Values(
        KeyCase{"EscapeOnClose", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.wcmdClose; }, true},
        KeyCase{"EscapeOnHelp", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.wcmdHelp; }, true},
        KeyCase{"EscapeInACount", Qt::Key_Escape, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.txtTransfer; }, true},
        KeyCase{"EnterOnClose", Qt::Key_Return, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.wcmdClose; }, true},
        KeyCase{"EnterInACount", Qt::Key_Return, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.txtRejected; }, true},
        KeyCase{"KeypadEnterInACount", Qt::Key_Enter, Qt::KeypadModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.txtUpdated; }, true},
        KeyCase{"EnterOnHelpIsHelp", Qt::Key_Return, Qt::NoModifier,
                [](pages::FrmConnect&, pages::FrmFinish& p) -> QWidget* { return p.wcmdHelp; }, false}),
    CaseName());

// Close is where the user's next step is: the summary page opens with the focus on it, not in
// the first count, after a completed transfer and after a failed one alike.
class SummaryFocus : public PagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SummaryFocus, TheSummaryPageOpensWithTheFocusOnClose) {
    ASSERT_TRUE(connect->Load());
    globals::TransferCompleted = GetParam();
    finish->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finish.get()));
    EXPECT_EQ(finish->focusWidget(), finish->wcmdClose);
    EXPECT_TRUE(finish->wcmdClose->HasFocus());
}

INSTANTIATE_TEST_SUITE_P(Pages, SummaryFocus, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Completed" : "Failed"); });

}  // namespace
}  // namespace pagestest
