#pragma once
// The window font of every window: "MS Sans Serif" of 8 points, 11 pixels
// high at 96 dots per inch. The desktop's sans-serif stands in for it, at a
// pixel height so that it does not depend on the screen's dpi.

#include <QFont>
#include <QString>

namespace platform {

inline constexpr int kWindowFontPixels = 11;

QFont windowFont();
// A font by family and character height in pixels, never antialiased
// differently from the window font.
QFont pixelFont(const QString &family, int pixels, bool bold = false);

} // namespace platform
