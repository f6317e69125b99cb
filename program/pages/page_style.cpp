/*
 * Builds the pages' controls in their common style. Each add function creates its widget and then
 * sets its alignment, its sunken white panel frame, its colours or its command look. placeControl
 * shifts a control whose parent is a framed QFrame by that frame's contents offset, so its place
 * counts from inside the border. The left information box is a picture panel holding three
 * grey-on-white labels.
 */
#include "pages/page_style.hpp"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include "controls/label_control.hpp"
#include "pages/twips.hpp"

namespace pages {

QColor headerBandColor() { return QColor(224, 224, 224); }

QFont designFont(const QString& family, double points, bool bold, bool underline) {
    QFont font;
    // The design's faces where the desktop has them, else faces of the same metrics.
    font.setFamilies({family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void paintColors(QWidget& widget, const QColor& back, const QColor& text) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, text);
    widget.setPalette(palette);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // widget.
    widget.setAutoFillBackground(true);
}

void placeControl(QWidget& control, const QRect& place) {
    const auto* panel = qobject_cast<const QFrame*>(control.parentWidget());
    // Any other parent, or a frameless QFrame (frameWidth 0), takes the place as given. For a
    // panel whose frameWidth is 2, contentsRect starts at (2,2), so a place at (0,0) lands at
    // (2,2).
    const bool inPanel = panel && panel->frameWidth() > 0;
    control.setGeometry(inPanel ? place.translated(panel->contentsRect().topLeft()) : place);
}

QLabel* addLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text,
                 Qt::Alignment alignment) {
    auto* label = addControl<QLabel>(parent, name, place, text);
    label->setAlignment(alignment);
    return label;
}

namespace {

QFrame* setUpPanel(QFrame* panel) {
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    paintColors(*panel, Qt::white, Qt::black);
    return panel;
}

}  // namespace

QFrame* addPanel(QWidget* parent, const QString& name, const QRect& place) {
    return setUpPanel(addControl<QFrame>(parent, name, place));
}

QFrame* addPanel(QWidget* parent, const QString& name, const QRect& place, Artwork picture) {
    return setUpPanel(addControl<PicturePanel>(parent, name, place, picture));
}

controls::LabelControl* addCommand(QWidget* parent, const QString& name, const QRect& place,
                                   const QString& caption, const QFont& font) {
    // setGeometry here takes the place exactly as given, with none of placeControl's framed-panel
    // offset.
    auto* command = new controls::LabelControl(name, parent);
    command->setGeometry(place);
    command->Caption(caption);
    command->LabelFont(font);
    command->ForeColor(controls::kOleBlack);
    command->ForeSelectColor(controls::LabelControl::kDefaultForeSelectColor);
    command->BackColor(controls::kOleButtonFace);
    return command;
}

Picture* addImage(QWidget* parent, const QString& name, const QRect& place, Artwork picture) {
    auto* image = addControl<Picture>(parent, name, place, picture);
    // lower() puts the image beneath its siblings, so the page's other controls draw over it.
    image->lower();
    return image;
}

// The three labels share the panel's white ground and the desktop's disabled-text colour; only
// lbLastConnect takes its place from the caller.
void LeftInfoBox::addLeftInfoBox(QWidget* page, const QRect& lastConnectPlace) {
    picLeftInfoBox = addPanel(page, QStringLiteral("picLeftInfoBox"), twipRect(120, 120, 2760, 3960), Artwork::SidePanel);
    // The desktop's colour for grey (disabled) text.
    const QColor gray = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    lbRev = addLabel(picLeftInfoBox, QStringLiteral("lbRev"), twipRect(0, 1200, 2655, 255),
                     QStringLiteral("Release Details"), Qt::AlignHCenter | Qt::AlignTop);
    paintColors(*lbRev, Qt::white, gray);
    lbLastConnect = addLabel(picLeftInfoBox, QStringLiteral("lbLastConnect"), lastConnectPlace,
                             QStringLiteral("Last Connected: day month year"), Qt::AlignRight | Qt::AlignTop);
    paintColors(*lbLastConnect, Qt::white, gray);
    lbLastCompanyfile = addLabel(picLeftInfoBox, QStringLiteral("lbLastCompanyfile"), twipRect(0, 2520, 2655, 255),
                                 QStringLiteral("with 'filename'"), Qt::AlignRight | Qt::AlignTop);
    paintColors(*lbLastCompanyfile, Qt::white, gray);
}

}  // namespace pages
