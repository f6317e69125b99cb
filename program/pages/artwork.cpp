/*
 * Maps each Artwork value to an SVG resource by its position in a fixed file table, and keeps one
 * renderer per value that is built on first use and reused on every repaint. paintArtwork is the
 * common drawing path: artworkAvailable, programIcon and both widgets' paint events all go through
 * renderer(). An unreadable picture or an empty target draws nothing. programIcon renders the icon
 * picture into transparent square pixmaps of eight sizes.
 */
#include "pages/artwork.hpp"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <memory>

namespace pages {

namespace {

// Indexed by the Artwork enum's value, so the order must match the enum's declaration order; at()
// throws for a value past the end.
constexpr std::array kArtworkFiles{"side_panel.svg", "banner.svg", "back.svg", "next.svg", "tessaline.svg"};

// One renderer per picture, read on first use and kept: pages repaint often.
QSvgRenderer& renderer(Artwork art) {
    // Sized from the file table. A renderer that fails to read stays cached as invalid and is not
    // tried again.
    static std::array<std::unique_ptr<QSvgRenderer>, kArtworkFiles.size()> renderers;
    std::unique_ptr<QSvgRenderer>& r = renderers.at(static_cast<std::size_t>(art));
    if (!r) r = std::make_unique<QSvgRenderer>(artworkPath(art));
    return *r;
}

}  // namespace

QString artworkPath(Artwork art) {
    return QStringLiteral(":/artwork/") + QString::fromLatin1(kArtworkFiles.at(static_cast<std::size_t>(art)));
}

bool artworkAvailable(Artwork art) { return renderer(art).isValid(); }

void paintArtwork(QPainter& painter, Artwork art, const QRectF& target) {
    QSvgRenderer& r = renderer(art);
    if (!r.isValid() || target.isEmpty()) return;
    // save and restore keep the clip and the antialiasing hint from leaking into the caller's
    // painter.
    painter.save();
    // A picture's shapes may reach past its view box; the control shows only its own area.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    r.render(&painter, target);
    painter.restore();
}

QIcon programIcon() {
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintArtwork(painter, Artwork::Icon, QRectF(0, 0, side, side));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

Picture::Picture(Artwork art, QWidget* parent) : QWidget(parent), art_(art) {}

void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintArtwork(painter, art_, rect());
}

PicturePanel::PicturePanel(Artwork art, QWidget* parent) : QFrame(parent), art_(art) {}

void PicturePanel::paintEvent(QPaintEvent* event) {
    {
        // The painter is scoped so it ends before the frame's own paint event opens a painter on
        // the same widget.
        QPainter painter(this);
        paintArtwork(painter, art_, contentsRect());
    }
    QFrame::paintEvent(event);  // the border, over the picture's edge
}

}  // namespace pages
