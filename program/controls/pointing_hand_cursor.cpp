/*
 * Builds the pointing-hand pointer from a character drawing: each row is traced into a one-bit
 * shape image and a one-bit mask image, which become the two bitmaps of a QCursor with the
 * header's hot spot.
 */
#include "controls/pointing_hand_cursor.hpp"

#include <QBitmap>
#include <QImage>

namespace controls {

namespace {

// 'X' black, '.' white, ' ' transparent; rows below the drawing are transparent.
constexpr const char* kHandRows[] = {
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..XX",
    "    X..X..X..X.X",
    "XX  X..X..X..X..X",
    "X..XX..........X",
    "X...X..........X",
    " X.............X",
    "  X............X",
    "  X...........X",
    "   X..........X",
    "   X.........X",
    "    X........X",
    "    X.......X",
    "     X......X",
    "     X......X",
    "     XXXXXXXX",
};

}  // namespace

QCursor pointingHandCursor() {
    QImage shape(kPointingHandSize, kPointingHandSize, QImage::Format_MonoLSB);
    QImage mask(kPointingHandSize, kPointingHandSize, QImage::Format_MonoLSB);
    // Index 1 is a set bit: black in the shape, opaque in the mask.
    for (QImage* image : {&shape, &mask}) {
        image->setColorTable({QColor(Qt::white).rgb(), QColor(Qt::black).rgb()});
        // Filling with 0 starts both images white and transparent, so columns and rows the drawing
        // leaves out show nothing.
        image->fill(0);
    }
    int y = 0;
    for (const char* row : kHandRows) {
        // Each row stops at its own terminating NUL, so short rows leave the rest of their line
        // transparent.
        for (int x = 0; row[x] != '\0' && x < kPointingHandSize; ++x) {
            if (row[x] == ' ') continue;
            // Any character but a space makes the pixel opaque; an 'X' paints it black, a '.'
            // leaves it white.
            mask.setPixel(x, y, 1);
            shape.setPixel(x, y, row[x] == 'X' ? 1 : 0);
        }
        ++y;
    }
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask),
                   kPointingHandHotSpot.x(), kPointingHandHotSpot.y());
}

}  // namespace controls
