// A focused command is told apart from a greyed (disabled) one by more than its colour: the
// hover colour it takes with the focus is much like the desktop's grey, so a dotted frame in
// the normal colour stands around its caption's text while it has the focus, at the usual
// scale and at twice it.

#include <QImage>
#include <QPainter>

#include "label_control_fixture.hpp"

namespace controls::testing {
namespace {

using LabelControlFocusTest = LabelControlTest;

// The control drawn at `scale`, and how many of the top row's pixels of its caption show the
// normal colour (the text itself stays below that row).
int framePixelsOnTheCaptionsTopRow(LabelControl& control, int scale) {
    QImage image(control.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    control.render(&image);
    const QColor normal = painted(control.ForeColor());
    const int row = control.captionLabel().geometry().top() * scale;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, row) == normal;
    return count;
}

TEST_F(LabelControlFocusTest, AFocusedCaptionIsFramedAndAGreyedOneIsNot) {
    control().Caption(QStringLiteral("Connect"));
    showActive();
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        focusControl();
        const int focused = framePixelsOnTheCaptionsTopRow(control(), scale);
        focusElsewhere();
        const int unfocused = framePixelsOnTheCaptionsTopRow(control(), scale);
        control().Enabled(false);
        const int greyed = framePixelsOnTheCaptionsTopRow(control(), scale);
        control().Enabled(true);

        // Dotted: about every other pixel along the text's width.
        const int textWidth = control().captionLabel().fontMetrics().horizontalAdvance(control().Caption()) * scale;
        EXPECT_GE(focused, textWidth / 3);
        EXPECT_EQ(unfocused, 0);
        EXPECT_EQ(greyed, 0);
    }
}

// The frame goes with the focus even while the pointer keeps the caption in the hover colour.
TEST_F(LabelControlFocusTest, TheFrameGoesWithTheFocusWhileThePointerStaysOnTheCaption) {
    showActive();
    focusControl();
    moveMouse(captionCentre());
    ASSERT_GT(framePixelsOnTheCaptionsTopRow(control(), 1), 0);
    focusElsewhere();
    EXPECT_TRUE(control().IsHot());
    EXPECT_EQ(framePixelsOnTheCaptionsTopRow(control(), 1), 0);
}

}  // namespace
}  // namespace controls::testing
