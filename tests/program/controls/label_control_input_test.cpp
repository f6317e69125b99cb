// The button's events: Enter and a click on the caption raise Click, the space bar raises
// KeySelect; a greyed or hidden caption takes no click, while its keys still work.

#include <QSignalSpy>

#include "label_control_fixture.hpp"

namespace controls::testing {
namespace {

// Checks which input raises which signal on a LabelControl. QSignalSpy members count Click and
// KeySelect emissions, and each test drives the control with QTest key or mouse events and then
// compares the counts. The spies are made after the base fixture's SetUp and dropped before its
// TearDown, so they only ever watch a live control. The keyboard tests show and focus the control
// first, while the mouse tests aim at captionCentre() or at points beside the caption.
class LabelControlInputTest : public LabelControlTest {
protected:
    void SetUp() override {
        LabelControlTest::SetUp();
        // control_ exists only once the base SetUp has run, so the spies are attached after it.
        clicks_ = std::make_unique<QSignalSpy>(control_, &LabelControl::Click);
        keySelects_ = std::make_unique<QSignalSpy>(control_, &LabelControl::KeySelect);
    }
    void TearDown() override {
        // The spies are destroyed before the base TearDown, so none outlives the control it is
        // connected to.
        clicks_.reset();
        keySelects_.reset();
        LabelControlTest::TearDown();
    }
    // A count keeps growing until its spy is cleared.
    qsizetype clicks() const { return clicks_->count(); }
    qsizetype keySelects() const { return keySelects_->count(); }

    std::unique_ptr<QSignalSpy> clicks_;
    std::unique_ptr<QSignalSpy> keySelects_;
};

// One key press, with the number of Click and KeySelect emissions it must raise.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
    int keySelects;
};

// Shift leaves space selecting and the keypad Enter counts as Enter, but Ctrl or Alt makes either
// key raise nothing.
constexpr KeyCase kKeyCases[] = {
    {"space", Qt::Key_Space, Qt::NoModifier, 0, 1},
    {"shifted space", Qt::Key_Space, Qt::ShiftModifier, 0, 1},
    {"Enter", Qt::Key_Return, Qt::NoModifier, 1, 0},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
    {"a letter", Qt::Key_A, Qt::NoModifier, 0, 0},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, 0, 0},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, 0, 0},
    {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0, 0},
    {"Alt+space", Qt::Key_Space, Qt::AltModifier, 0, 0},
};

TEST_F(LabelControlInputTest, KeysRaiseTheirEventsOnly) {
    showActive();
    focusControl();
    for (const KeyCase& test : kKeyCases) {
        SCOPED_TRACE(test.name);
        // Cleared for each case, so every case's counts start at zero.
        clicks_->clear();
        keySelects_->clear();
        // A key such as Tab may move the focus away, so the focus is restored before the next key.
        if (!control().hasFocus()) focusControl();
        QTest::keyClick(control_, test.key, test.modifiers);
        EXPECT_EQ(clicks(), test.clicks);
        EXPECT_EQ(keySelects(), test.keySelects);
    }
}

// Enabled and Visible belong to the caption alone: the control keeps the focus and its keys
// whatever the caption shows, while the mouse finds nothing to click (GreyedOrHidden...Click).
TEST_F(LabelControlInputTest, GreyedOrHiddenCaptionStillRaisesItsEventsFromTheKeyboard) {
    // Each state changes only the caption, while the control itself keeps its focus policy.
    const struct {
        const char* name;
        bool enabled;
        bool visible;
    } states[] = {
        {"greyed", false, true},
        {"hidden", true, false},
        {"greyed and hidden", false, false},
    };
    showActive();
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        clicks_->clear();
        keySelects_->clear();
        control().Enabled(state.enabled);
        control().Visible(state.visible);
        focusControl();
        // ASSERT ends the test here if the control could not take the focus, since the key checks
        // would then mean nothing.
        ASSERT_TRUE(control().HasFocus());
        QTest::keyClick(control_, Qt::Key_Return);
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(keySelects(), 0);
        QTest::keyClick(control_, Qt::Key_Space);
        // Counts add up within a state: space adds one KeySelect and keeps the single Click that
        // Enter raised.
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(keySelects(), 1);
        QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
        EXPECT_EQ(clicks(), 1) << "the mouse still finds no caption to click";
    }
}

TEST_F(LabelControlInputTest, ClickOnTheCaptionRaisesOneClick) {
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(keySelects(), 0);
}

TEST_F(LabelControlInputTest, DoubleClickOnTheCaptionRaisesOneClick) {
    // The window system's sequence: press, release, double-click press, release.
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    // The double-click press must not raise a second Click, so the count stays at the one from the
    // first click.
    QTest::mouseDClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    QTest::mouseRelease(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    EXPECT_EQ(clicks(), 1);
}

TEST_F(LabelControlInputTest, ClicksThatDoNotCountRaiseNothing) {
    // Row 0 is off the caption only when the caption starts below it; otherwise the point called
    // above would hit the caption.
    ASSERT_GT(captionArea().top(), 0);
    const QPoint above(captionCentre().x(), 0);
    // The control's last pixel row, used here as a point beside the caption.
    const QPoint below(captionCentre().x(), kPlace.height() - 1);
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, below);
    // Only the left button counts as a click.
    QTest::mouseClick(control_, Qt::RightButton, Qt::NoModifier, captionCentre());
    // Pressed on the caption, let go beside it; pressed beside it, let go on it.
    QTest::mousePress(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    QTest::mouseRelease(control_, Qt::LeftButton, Qt::NoModifier, below);
    QTest::mousePress(control_, Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseRelease(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    // A click needs both the press and the release on the caption, so neither mixed pair counts.
    EXPECT_EQ(clicks(), 0);
}

TEST_F(LabelControlInputTest, GreyedOrHiddenCaptionTakesNoClick) {
    control().Enabled(false);
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    // Enabled is restored before hiding, so the second click tests Visible alone.
    control().Enabled(true);
    control().Visible(false);
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(LabelControlInputTest, ClickOnTheCaptionTakesTheFocus) {
    showActive();
    // The focus is moved elsewhere first, so the click itself has to take it.
    focusElsewhere();
    QTest::mouseClick(control_, Qt::LeftButton, Qt::NoModifier, captionCentre());
    EXPECT_TRUE(control().HasFocus());
    // Once focused, the control paints its caption in the default select colour.
    EXPECT_EQ(captionColor(control()), painted(LabelControl::kDefaultForeSelectColor));
}

}  // namespace
}  // namespace controls::testing
