// The transfer page as designed: its window, every control with its place (in twips, 15 to the
// pixel), parent, text, font and colours, before any transfer has touched it.

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

#include <cmath>

#include <gtest/gtest.h>

#include "controls/label_control.hpp"
#include "controls/ole_color.hpp"
#include "pages/frm_transfer.hpp"
#include "pages/program_pages.hpp"

namespace pagestest {
namespace {

// Converts twips to pixels at 15 twips per pixel, rounded to the nearest pixel. For example, 7425
// gives 495, 1185 gives 79 and 255 gives 17.
int px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }
QRect place(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

// The page is constructed but not loaded; only the test that calls Load sees it loaded.
class TransferPageLayout : public ::testing::Test {
protected:
    pages::ProgramPages pageSet;
    pages::FrmTransfer page{pageSet};
};

TEST_F(TransferPageLayout, IsAFixedWindowCaptionedTessalineWithACloseBoxOnly) {
    EXPECT_EQ(page.windowTitle(), "Tessaline");
    EXPECT_EQ(page.size(), QSize(px(7425), px(4785)));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(page.minimumSize(), page.maximumSize());
    const Qt::WindowFlags flags = page.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(page.isVisible());
    EXPECT_FALSE(page.IsLoaded());
    page.Load();
    EXPECT_TRUE(page.IsLoaded());
    EXPECT_FALSE(page.isVisible()) << "loading creates the page without showing it";
    EXPECT_FALSE(page.TransferCancelled());
}

struct Placed {
    const char* name;
    int left, top, width, height;
    const char* parent;  // "" for the page itself
};

TEST_F(TransferPageLayout, EveryControlStandsInItsDesignedPlace) {
    // Designed places in twips, listed in the same order as the widgets array below, which is how
    // row i is matched to widget i.
    const Placed controls[] = {
        {"picTop", 120, 120, 7170, 1185, ""},
        {"picProgress", 120, 1280, 7170, 2800, ""},
        {"Label7", 360, 480, 2295, 375, "picProgress"},
        {"lbProgress", 720, 1080, 5655, 255, "picProgress"},
        {"Progress", 720, 1440, 5655, 255, "picProgress"},
        {"fraNavigate", 120, 3960, 7170, 735, ""},
        {"wcmdHelp", 360, 240, 2055, 375, "fraNavigate"},
        {"wcmdCancel", 6000, 240, 1095, 375, "fraNavigate"},
        {"Back0", 3840, 3360, 480, 480, ""},
        {"Next0", 3960, 3120, 480, 480, ""},
    };
    const QWidget* const widgets[] = {page.picTop,      page.picProgress, page.Label7,     page.lbProgress, page.Progress,
                                      page.fraNavigate, page.wcmdHelp,    page.wcmdCancel, page.Back0,      page.Next0};
    // Keeps the two arrays the same length at compile time.
    static_assert(std::size(controls) == std::size(widgets));
    for (size_t i = 0; i < std::size(controls); ++i) {
        const Placed& c = controls[i];
        // Names the control in every failure raised inside the loop.
        SCOPED_TRACE(c.name);
        ASSERT_NE(widgets[i], nullptr);
        EXPECT_EQ(widgets[i]->objectName(), c.name);
        const QWidget* parent = widgets[i]->parentWidget();
        ASSERT_NE(parent, nullptr);
        // A place within a picture box counts from inside its border.
        const auto* panel = qobject_cast<const QFrame*>(parent);
        // Only a QFrame parent shifts the origin by its border. QGroupBox and the page itself are
        // not frames, so fraNavigate's children are placed from the group box's own top-left
        // corner.
        const QPoint origin = panel ? panel->contentsRect().topLeft() : QPoint();
        EXPECT_EQ(widgets[i]->geometry(), place(c.left, c.top, c.width, c.height).translated(origin));
        // An empty parent name means the control sits directly on the page.
        if (*c.parent)
            EXPECT_EQ(parent->objectName(), c.parent);
        else
            EXPECT_EQ(parent, &page);
    }
}

TEST_F(TransferPageLayout, ShowsPleaseWaitAndTheOpeningTextOverAnEmptyBar) {
    EXPECT_EQ(page.Label7->text(), "Please wait...");
    EXPECT_EQ(page.lbProgress->text(), "Opening MYOB Companyfile");
    // Masking keeps only the horizontal alignment bits, so any vertical alignment is ignored.
    EXPECT_EQ(page.lbProgress->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(page.Progress->minimum(), 0);
    // The maximum only has to be positive; the exact range is left to the page.
    EXPECT_GT(page.Progress->maximum(), 0);
    EXPECT_EQ(page.Progress->value(), 0);
    EXPECT_TRUE(page.fraNavigate->title().isEmpty());
}

TEST_F(TransferPageLayout, TheProgressPanelAndItsLabelsAreWhite) {
    // Renders the page off screen once; each widget point is mapped into page coordinates before
    // its pixel is read.
    const QImage shot = page.grab().toImage();
    const auto pixelAt = [&](const QWidget* w, QPoint inside) {
        return QColor(shot.pixel(w->mapTo(&page, inside)));
    };
    // Points of each label that its text does not reach, and a point of the bare panel.
    EXPECT_EQ(pixelAt(page.Label7, QPoint(page.Label7->width() - 3, 2)), QColor(Qt::white));
    EXPECT_EQ(pixelAt(page.lbProgress, QPoint(2, 2)), QColor(Qt::white));
    EXPECT_EQ(pixelAt(page.lbProgress, QPoint(page.lbProgress->width() - 3, 2)), QColor(Qt::white));
    // A point in the middle of the panel, 20 pixels above its bottom edge, below the progress bar.
    EXPECT_EQ(pixelAt(page.picProgress, QPoint(page.picProgress->width() / 2, page.picProgress->height() - 20)),
              QColor(Qt::white));
}

struct Command {
    const char* name;
    const char* caption;
    double points;
    bool bold;
};

TEST_F(TransferPageLayout, BothButtonsAreUnderlinedArialLinksInTheDesignedColours) {
    // Help is 9-point regular and Cancel is 9.75-point bold; both are underlined Arial.
    const Command commands[] = {{"wcmdHelp", "Tessaline Help", 9, false}, {"wcmdCancel", "Cancel", 9.75, true}};
    const controls::LabelControl* const buttons[] = {page.wcmdHelp, page.wcmdCancel};
    for (size_t i = 0; i < std::size(commands); ++i) {
        const Command& c = commands[i];
        const controls::LabelControl& button = *buttons[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(button.Caption(), c.caption);
        EXPECT_EQ(button.captionLabel().text(), c.caption);
        const QFont font = button.LabelFont();
        EXPECT_EQ(font.families().value(0), "Arial");
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_TRUE(font.underline());
        // Colours are compared as the raw integers the control holds, not as converted QColors.
        EXPECT_EQ(button.ForeColor(), 0);
        EXPECT_EQ(button.ForeSelectColor(), 16744576);
        // The back colour is the button-face system colour constant.
        EXPECT_EQ(button.BackColor(), controls::kOleButtonFace);
        EXPECT_TRUE(button.Enabled());
        EXPECT_TRUE(button.Visible());
    }
}

}  // namespace
}  // namespace pagestest
