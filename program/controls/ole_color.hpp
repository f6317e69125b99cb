#pragma once
// 32-bit OLE colour values as the pages store them: blue * 65536 + green * 256 + red for a
// fixed colour, or, with the top bit set, a Windows system-colour index in the low byte.
// Values are kept signed, as the runtime's Long shows them (button face reads -2147483633).

#include <cstdint>

#include <QColor>
#include <QPalette>

namespace controls {

using OleColor = std::int32_t;

// A fixed colour from its red, green and blue parts (each 0..255).
constexpr OleColor oleRgb(int red, int green, int blue) {
    return static_cast<OleColor>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

// A system colour from its Windows index (COLOR_BTNFACE is 15).
constexpr OleColor oleSystemColor(int index) {
    return static_cast<OleColor>(0x80000000u | static_cast<std::uint32_t>(index & 0xFF));
}

inline constexpr OleColor kOleBlack = oleRgb(0, 0, 0);
inline constexpr OleColor kOleButtonFace = oleSystemColor(15);

constexpr bool isOleSystemColor(OleColor color) { return color < 0; }

// The colour to paint. A system colour is taken from `palette`, which stands in for the
// desktop's colour scheme; an index the scheme does not know paints as the palette's window
// colour. Bits above the low 24 of a fixed colour (palette selectors) are ignored.
QColor toQColor(OleColor color, const QPalette& palette);

}  // namespace controls
