// The button's hover behaviour: the pointer's arrival, the 100 ms timer's ticks, and how the
// keyboard focus holds the hover colour.

#include "label_control_fixture.hpp"

namespace controls::testing {
namespace {

using LabelControlHoverTest = LabelControlTest;

// The colours the control starts with; each case compares the caption with one of them through
// painted().
constexpr OleColor kHover = LabelControl::kDefaultForeSelectColor;
constexpr OleColor kNormal = LabelControl::kDefaultForeColor;

// The timer runs from creation; its first tick with the pointer off stops it, and a further fire
// reports no tick.
TEST_F(LabelControlHoverTest, FirstTickAfterCreationWithThePointerOffStopsTheTimer) {
    placePointer(QPoint(-50, -50));
    EXPECT_TRUE(hoverTimer().fire());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_FALSE(control().IsHot());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
    EXPECT_FALSE(hoverTimer().fire());
}

// Placing the pointer sends no move event, and ticks only look for the pointer leaving, so a
// pointer already on the caption never turns it hot.
TEST_F(LabelControlHoverTest, TicksWithThePointerOnTheCaptionChangeNothing) {
    placePointer(captionCentre());
    EXPECT_TRUE(hoverTimer().fire());
    EXPECT_TRUE(hoverTimer().fire());
    EXPECT_TRUE(hoverTimer().isRunning());
    EXPECT_FALSE(control().IsHot());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
}

// Full cycle: a move in turns the caption hot and restarts the stopped timer, ticks keep it hot
// while the pointer stays, and the tick after it leaves restores the normal colour and stops the
// timer.
TEST_F(LabelControlHoverTest, PointerOverTheCaptionTakesTheHoverColourUntilATickFindsItGone) {
    placePointer(QPoint(-50, -50));
    hoverTimer().fire();  // the tick after creation
    ASSERT_FALSE(hoverTimer().isRunning());

    moveMouse(captionCentre());
    EXPECT_TRUE(control().IsHot());
    EXPECT_TRUE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kHover));

    hoverTimer().fire();
    EXPECT_TRUE(control().IsHot());
    EXPECT_EQ(captionColor(control()), painted(kHover));

    placePointer(QPoint(kPlace.width() + 30, captionCentre().y()));
    EXPECT_EQ(captionColor(control()), painted(kHover)) << "only a tick notices the pointer left";
    hoverTimer().fire();
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
}

// The caption is shorter than the control, as the assertion checks, so moves on the control's top
// and bottom rows stay off the caption.
TEST_F(LabelControlHoverTest, PointerOverTheSurfaceAboveOrBelowTheCaptionIsNotHover) {
    placePointer(QPoint(-50, -50));
    hoverTimer().fire();
    ASSERT_GT(captionArea().top(), 0);
    moveMouse(QPoint(captionCentre().x(), 0));
    moveMouse(QPoint(captionCentre().x(), kPlace.height() - 1));
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
}

// Worked example: with the caption at left 10 and width 50, the right-edge case puts the pointer
// at x 60, one past QRect::right() of 59, and that counts as over; 61 does not. The bottom edge
// likewise counts top + height.
TEST_F(LabelControlHoverTest, TickCountsTheCaptionsEdgesAsOver) {
    struct Case {
        const char* where;
        int dx, dy;  // from the caption's top left corner, in units of its width and height
        int ex, ey;  // then one pixel further
        bool over;
    };
    const Case cases[] = {
        {"top left corner", 0, 0, 0, 0, true},
        {"right edge", 1, 0, 0, 1, true},
        {"bottom edge", 0, 1, 1, 0, true},
        {"bottom right corner", 1, 1, 0, 0, true},
        {"past the right edge", 1, 0, 1, 1, false},
        {"below the bottom edge", 0, 1, 1, 1, false},
        {"left of the left edge", 0, 0, -1, 1, false},
        {"above the top edge", 0, 0, 1, -1, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        // Each case first makes the caption hot so the timer runs, then moves the pointer and lets
        // one tick judge it.
        moveMouse(captionCentre());
        ASSERT_TRUE(hoverTimer().isRunning());
        const QRect area = captionArea();
        placePointer(QPoint(area.left() + test.dx * area.width() + test.ex,
                            area.top() + test.dy * area.height() + test.ey));
        hoverTimer().fire();
        EXPECT_EQ(control().IsHot(), test.over);
        EXPECT_EQ(hoverTimer().isRunning(), test.over);
        EXPECT_EQ(captionColor(control()), painted(test.over ? kHover : kNormal));
        // Leave the pointer off for the next case.
        placePointer(QPoint(-50, -50));
        hoverTimer().fire();
    }
}

// The pointer is first taken off and ticked so the timer stops; a move then starts nothing while
// the control is disabled or hidden.
TEST_F(LabelControlHoverTest, DisabledOrHiddenCaptionTakesNoHover) {
    placePointer(QPoint(-50, -50));
    hoverTimer().fire();
    control().Enabled(false);
    moveMouse(captionCentre());
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning());

    control().Enabled(true);
    control().Visible(false);
    moveMouse(captionCentre());
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning());
}

// Focus colours the caption and stops the timer; while focused, a move still marks it hot, and the
// pointer going away changes nothing with no tick to notice.
TEST_F(LabelControlHoverTest, FocusHoldsTheHoverColourAndKeepsTheTimerStopped) {
    showActive();
    focusControl();
    EXPECT_TRUE(control().HasFocus());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kHover));

    moveMouse(captionCentre());
    EXPECT_TRUE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning()) << "moving across a focused caption starts no timer";
    placePointer(QPoint(-50, -50));
    EXPECT_EQ(captionColor(control()), painted(kHover));
}

// Losing the focus with the pointer on the caption starts the timer, so a later tick can still
// take the hover colour off.
TEST_F(LabelControlHoverTest, FocusLeavingWhileThePointerRestsKeepsTheHoverColourUntilItLeaves) {
    showActive();
    focusControl();
    moveMouse(captionCentre());

    focusElsewhere();
    EXPECT_FALSE(control().HasFocus());
    EXPECT_TRUE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kHover));

    hoverTimer().fire();
    EXPECT_EQ(captionColor(control()), painted(kHover));

    placePointer(QPoint(captionCentre().x(), kPlace.height() + 40));
    hoverTimer().fire();
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
}

// With the pointer off, losing focus needs no tick: the timer stays stopped and the normal colour
// returns straight away.
TEST_F(LabelControlHoverTest, FocusLeavingWithoutThePointerRestoresTheNormalColourAtOnce) {
    placePointer(QPoint(-50, -50));
    showActive();
    focusControl();
    focusElsewhere();
    EXPECT_FALSE(control().HasFocus());
    EXPECT_FALSE(hoverTimer().isRunning());
    EXPECT_EQ(captionColor(control()), painted(kNormal));
}

// The caption always shows the colour its state calls for, also right after a colour changes.
TEST_F(LabelControlHoverTest, ColourChangesRepaintForTheCurrentState) {
    placePointer(QPoint(-50, -50));
    hoverTimer().fire();
    // Changing ForeColor while idle repaints at once in the new colour.
    control().ForeColor(oleRgb(0, 128, 0));
    EXPECT_EQ(captionColor(control()), QColor(0, 128, 0));

    showActive();
    focusControl();
    // While focused the caption shows ForeSelectColor, so a new ForeColor is not seen but a new
    // ForeSelectColor is.
    control().ForeColor(oleRgb(0, 0, 128));
    EXPECT_EQ(captionColor(control()), painted(kHover)) << "focused: still the hover colour";
    control().ForeSelectColor(oleRgb(255, 0, 0));
    EXPECT_EQ(captionColor(control()), QColor(255, 0, 0));

    focusElsewhere();
    // The pointer is still off, so losing focus shows the ForeColor set while focused.
    EXPECT_EQ(captionColor(control()), QColor(0, 0, 128));
}

}  // namespace
}  // namespace controls::testing
