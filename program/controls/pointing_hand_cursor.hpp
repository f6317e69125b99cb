#pragma once
// The pointing-hand mouse pointer of the hyperlink-style button: 32 x 32, black outline on a
// white hand, the rest transparent, hot spot on the tip of the index finger.

#include <QCursor>
#include <QPoint>

namespace controls {

inline constexpr int kPointingHandSize = 32;
inline const QPoint kPointingHandHotSpot{6, 0};

// Needs a running QGuiApplication (the pointer is made of bitmaps).
QCursor pointingHandCursor();

}  // namespace controls
