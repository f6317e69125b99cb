#pragma once
// The look the pages share: white panels, grey-on-white side labels, the light grey header
// band, the fonts of the design, and the hyperlink-style buttons of the navigation frame.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <utility>

#include "pages/artwork.hpp"

class QFrame;
class QLabel;
class QWidget;

namespace controls {
class LabelControl;
}

namespace pages {

QColor headerBandColor();  // RGB 224, 224, 224

// A font of the design, `points` as designed (8.25, 9, 9.75).
QFont designFont(const QString& family, double points, bool bold = false, bool underline = false);

// Paints `widget`'s own background and text in these colours.
void paintColors(QWidget& widget, const QColor& back, const QColor& text);

// Places `control` at `place` (pixels) within its parent as the design counts places: inside
// a panel's border (a picture box's client area), elsewhere from the parent's corner.
void placeControl(QWidget& control, const QRect& place);

// A new W(args..., parent), named `name` and placed at `place` (pixels) as placeControl places.
template <class W, class... Args>
W* addControl(QWidget* parent, const QString& name, const QRect& place, Args&&... args) {
    auto* control = new W(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    placeControl(*control, place);
    return control;
}

// A one-line label at `place` (pixels) showing `text`, aligned as given.
QLabel* addLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
// A white sunken panel (a picture box), bare or filled with a picture inside its border.
QFrame* addPanel(QWidget* parent, const QString& name, const QRect& place);
QFrame* addPanel(QWidget* parent, const QString& name, const QRect& place, Artwork picture);
// A hyperlink-style button with the pages' colours (black, hover RGB 128, 128, 255, button face).
controls::LabelControl* addCommand(QWidget* parent, const QString& name, const QRect& place,
                                   const QString& caption, const QFont& font);
// The side panel the connection and summary pages share: release text, last connection and
// last company file, grey on white. Only the last connection's place differs between pages,
// which hold it as a base and so have its controls as their own.
struct LeftInfoBox {
    QFrame* picLeftInfoBox = nullptr;
    QLabel* lbRev = nullptr;
    QLabel* lbLastConnect = nullptr;
    QLabel* lbLastCompanyfile = nullptr;

    void addLeftInfoBox(QWidget* page, const QRect& lastConnectPlace);
};

// A decorative image showing `picture`. Like the design's image controls it lies beneath the
// other controls of its parent, which are drawn over it where they overlap.
Picture* addImage(QWidget* parent, const QString& name, const QRect& place, Artwork picture);

}  // namespace pages
