#pragma once
// The window font of every window: "MS Sans Serif" of 8 points, 11 pixels
// high at 96 dots per inch. Liberation Sans (metric-compatible with Arial,
// from fonts-liberation2) stands in for it: it is as narrow as the original
// face, where the desktop's usual sans-serif is wide enough to push labels
// into each other at these fixed positions. A pixel height keeps it
// independent of the screen's dpi.

#include <QFont>
#include <QString>

namespace platform {

inline constexpr int kWindowFontPixels = 11;

QFont windowFont();
// A font by family and character height in pixels, never antialiased
// differently from the window font.
QFont pixelFont(const QString &family, int pixels, bool bold = false);

} // namespace platform
