// The decorative pictures of the pages never cover text: no picture meets the text of a label,
// check box, button, text box or list, nor another picture, and each lies whole inside its
// parent (nothing cut at a panel's edge). Text is measured as drawn, so a label whose text runs
// past its box counts as far as the text goes.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>

#include <vector>

#include "pages/artwork.hpp"
#include "pages_fixture.hpp"

namespace pagestest {
namespace {

struct Placed {
    QString name;
    QRect rect;  // in the page's coordinates
};

QRect onPage(const QWidget& widget, const QRect& rect, const QWidget& page) {
    return QRect(widget.mapTo(&page, rect.topLeft()), rect.size());
}

// Where `widget` draws text, in its own coordinates; empty when it shows none.
QRect textArea(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty()) return {};
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        return label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) {
        // The label beside the box starts where the style puts it and is as long as its text.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return QRect(contents.left(), contents.top(), box->fontMetrics().horizontalAdvance(box->text()),
                     contents.height());
    }
    // Buttons, text boxes and lists may show text anywhere inside them.
    if (qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
        qobject_cast<const QComboBox*>(&widget))
        return widget.rect();
    return {};
}

std::vector<Placed> textsOf(const QWidget& page) {
    std::vector<Placed> texts;
    for (const QWidget* widget : page.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&page)) continue;
        const QRect area = textArea(*widget);
        if (!area.isEmpty()) texts.push_back({widget->objectName(), onPage(*widget, area, page)});
    }
    return texts;
}

std::vector<const pages::Picture*> picturesOf(const QWidget& page) {
    std::vector<const pages::Picture*> pictures;
    for (const QWidget* widget : page.findChildren<QWidget*>())
        if (const auto* picture = dynamic_cast<const pages::Picture*>(widget); picture && widget->isVisibleTo(&page))
            pictures.push_back(picture);
    return pictures;
}

std::string shown(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

void expectNoPictureCoversText(const QWidget& page) {
    const std::vector<Placed> texts = textsOf(page);
    ASSERT_FALSE(texts.empty());
    const std::vector<const pages::Picture*> pictures = picturesOf(page);
    std::vector<Placed> placed;
    for (const pages::Picture* picture : pictures) {
        const QRect rect = onPage(*picture, picture->rect(), page);
        const QString name = picture->objectName();
        SCOPED_TRACE(name.toStdString() + " at " + shown(rect));
        for (const Placed& text : texts)
            EXPECT_FALSE(rect.intersects(text.rect)) << "covers the text of " << text.name.toStdString() << " at "
                                                     << shown(text.rect);
        for (const Placed& other : placed)
            EXPECT_FALSE(rect.intersects(other.rect)) << "covers the picture " << other.name.toStdString();
        placed.push_back({name, rect});

        const QWidget* parent = picture->parentWidget();
        const auto* panel = qobject_cast<const QFrame*>(parent);
        const QRect inside = panel ? panel->contentsRect() : parent->rect();
        EXPECT_TRUE(inside.contains(picture->geometry()))
            << "cut at the edge of " << parent->objectName().toStdString();
    }
}

using PictureLayout = PagesTest;

TEST_F(PictureLayout, TheConnectionPagesPicturesCoverNoText) {
    ASSERT_TRUE(connect->Load());
    // The saved texts the page shows once loaded, and a long path in the file box.
    connect->txtMYOBCompanyfile->setText(QStringLiteral("/home/someone/Documents/Accounts/Harbour Line Trading.dat"));
    ASSERT_EQ(picturesOf(*connect).size(), 2u) << "the two arrows";
    expectNoPictureCoversText(*connect);
}

TEST_F(PictureLayout, TheSummaryPagesPicturesCoverNoText) {
    finish->Load();
    expectNoPictureCoversText(*finish);
}

}  // namespace
}  // namespace pagestest
