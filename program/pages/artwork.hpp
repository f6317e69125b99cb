#pragma once
// The program's artwork: vector pictures of its own, built into the program as Qt resources
// (":/artwork/..."), drawn at whatever size and pixel ratio they are shown: the side panel of the
// connection and summary pages, the transfer page's banner, the decorative Back and Next
// pictures, and the program's icon.

#include <QFrame>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace pages {

enum class Artwork { SidePanel, Banner, Back, Next, Icon };

// The resource path of a picture (":/artwork/side_panel.svg").
QString artworkPath(Artwork art);
// True when the picture is built in and readable.
bool artworkAvailable(Artwork art);
// Draws the picture scaled into `target`, nothing outside it. A picture that cannot be read
// draws nothing.
void paintArtwork(QPainter& painter, Artwork art, const QRectF& target);

// The program's icon, drawn at the sizes a desktop asks for (16 to 256 pixels).
QIcon programIcon();

// An image control of the design: its picture fills the control.
class Picture : public QWidget {
public:
    Picture(Artwork art, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Artwork art_;
};

// A picture box holding a picture: a white sunken panel whose picture fills the area inside
// its border; the controls it holds are drawn over the picture.
class PicturePanel : public QFrame {
public:
    PicturePanel(Artwork art, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Artwork art_;
};

}  // namespace pages
