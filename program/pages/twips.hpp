#pragma once
// The pages are laid out in twips, as they were designed; on screen 15 twips make one pixel.

#include <QRect>
#include <QSize>

namespace pages {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel.
constexpr int twipsToPixels(int twips) {
    return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A control's place: left, top, width and height in twips within its parent.
constexpr QRect twipRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

constexpr QSize twipSize(int width, int height) {
    return QSize(twipsToPixels(width), twipsToPixels(height));
}

}  // namespace pages
