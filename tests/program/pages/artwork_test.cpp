// The artwork built into the program: every picture is there; the side panel leaves its labels'
// bands white and its border whole; the banner, the Back and Next pictures and the program's
// icon draw something where the design has a picture.

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "pages/artwork.hpp"
#include "pages/frm_transfer.hpp"
#include "pages_fixture.hpp"

namespace pagestest {
namespace {

using pages::Artwork;

QImage drawn(Artwork art, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    pages::paintArtwork(painter, art, QRectF(QPointF(0, 0), size));
    return image;
}

// How many pixels of `image` within `area` are drawn (not transparent) and not white.
int colouredPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && c != QColor(Qt::white)) ++count;
        }
    return count;
}

TEST(Artwork, EveryPictureIsBuiltIn) {
    for (const Artwork art : {Artwork::SidePanel, Artwork::Banner, Artwork::Back, Artwork::Next, Artwork::Icon}) {
        SCOPED_TRACE(pages::artworkPath(art).toStdString());
        EXPECT_TRUE(pages::artworkAvailable(art));
        const QImage image = drawn(art, QSize(64, 64));
        EXPECT_GT(colouredPixels(image, image.rect()), 64 * 64 / 10) << "a picture, not an empty box";
    }
}

TEST(Artwork, TheProgramsIconComesInTheDesktopsSizes) {
    const QIcon icon = pages::programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48, 256}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        EXPECT_GT(colouredPixels(image, image.rect()), side * side / 2);
    }
}

TEST(Artwork, TheSidePanelLeavesItsLabelsBandsWhite) {
    // At the panel's own size: the bands behind the release text (pixel rows 80 to 97), the
    // last connection and the last company file (152 to 185) hold no colour of the picture.
    const QImage image = drawn(Artwork::SidePanel, QSize(184, 264));
    EXPECT_EQ(colouredPixels(image, QRect(0, 78, 184, 99 - 78)), 0);
    EXPECT_EQ(colouredPixels(image, QRect(0, 150, 184, 187 - 150)), 0);
    EXPECT_GT(colouredPixels(image, QRect(0, 0, 184, 70)), 0) << "the picture itself is there";
}

using PagesArtwork = PagesTest;

// The side panel's border runs unbroken past the labels it holds.
TEST_F(PagesArtwork, TheSidePanelsBorderIsWhole) {
    ASSERT_TRUE(connect->Load());
    const std::pair<const char*, QWidget*> pagesWithPanel[] = {{"FrmConnect", connect.get()},
                                                                {"FrmFinish", finish.get()}};
    for (const auto& [name, page] : pagesWithPanel) {
        SCOPED_TRACE(name);
        auto* panel = page->findChild<QFrame*>(QStringLiteral("picLeftInfoBox"));
        ASSERT_NE(panel, nullptr);
        const QImage shot = panel->grab().toImage();
        const QColor border = shot.pixelColor(0, 5);
        for (const char* labelName : {"lbRev", "lbLastConnect", "lbLastCompanyfile"}) {
            SCOPED_TRACE(labelName);
            const auto* label = panel->findChild<QLabel*>(QString::fromUtf8(labelName));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(panel->contentsRect().contains(label->geometry())) << "the label stays inside the border";
            const int row = label->geometry().center().y();
            EXPECT_EQ(shot.pixelColor(0, row), border) << "left border at the label's row";
            EXPECT_EQ(shot.pixelColor(panel->width() - 1, row), shot.pixelColor(panel->width() - 1, 5))
                << "right border at the label's row";
        }
    }
}

TEST_F(PagesArtwork, EveryPictureOfThePagesIsDrawn) {
    pages::FrmTransfer transferPage(pageSet);
    const std::pair<const char*, QWidget*> pictures[] = {{"FrmConnect.picLeftInfoBox", connect->picLeftInfoBox},
                                                         {"FrmFinish.picLeftInfoBox", finish->picLeftInfoBox},
                                                         {"FrmTransfer.picTop", transferPage.picTop},
                                                         {"FrmConnect.Back0", connect->Back0},
                                                         {"FrmConnect.Next0", connect->Next0}};
    for (const auto& [name, widget] : pictures) {
        SCOPED_TRACE(name);
        const QImage shot = widget->grab().toImage();
        EXPECT_GT(colouredPixels(shot, shot.rect().adjusted(2, 2, -2, -2)), shot.width() * shot.height() / 20);
    }
    for (const QWidget* page : {static_cast<QWidget*>(connect.get()), static_cast<QWidget*>(finish.get()),
                                static_cast<QWidget*>(&transferPage)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_FALSE(page->windowIcon().isNull()) << "the page carries the program's icon";
    }
}

// Like the design's image controls, the decorative pictures lie beneath the controls they
// share a parent with.
TEST_F(PagesArtwork, TheDecorativePicturesLieBeneathTheOtherControls) {
    const QObjectList& siblings = connect->picConnect->children();
    const qsizetype back = siblings.indexOf(static_cast<QObject*>(connect->Back0));
    const qsizetype next = siblings.indexOf(static_cast<QObject*>(connect->Next0));
    const qsizetype folders = siblings.indexOf(static_cast<QObject*>(connect->ChkUseFolders));
    ASSERT_GE(back, 0);
    ASSERT_GE(folders, 0);
    EXPECT_LT(back, folders);
    EXPECT_LT(next, folders);
}

}  // namespace
}  // namespace pagestest
