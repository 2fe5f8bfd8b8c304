#pragma once
// The two empty pictures of the CIELAB space.
//
// The a*-b* plane: a 303 x 303 bitmap, a* = b* = 0 at pixel (45, 255),
// 3.5 pixels per unit (x = 45 + 3.5 a*, y = 255 - 3.5 b*), labelled from
// -10 to 70 on both axes. The L* scale: a 35 x 305 bitmap, L* = 100 at
// y = 9 and L* = 0 at y = 289 (y = 289 - 2.8 L*).
//
// Both are drawn in a fixed order, later pixels replacing earlier ones: the
// background, the black axes and ticks, the numeric labels, then the silver
// grid lines (which turn the axis and tick pixels they cross silver) and the
// navy captions (whose boxes blank the grid lines behind them). Afterwards a
// canvas holds its background colour in the brush, silver in the pen and
// "Arial" 10 points bold navy as its font; the markers rely on the brush.

#include <QColor>

namespace platform {
class Canvas;
}

namespace diagram {

inline constexpr int kPlaneWidth = 303;
inline constexpr int kPlaneHeight = 303;
inline constexpr int kScaleWidth = 35;
inline constexpr int kScaleHeight = 305;

inline const QColor kPlaneBackground {255, 255, 220};
inline const QColor kScaleBackground {200, 255, 240};
inline const QColor kGridColor {192, 192, 192};
inline const QColor kCaptionColor {0, 0, 128};

// A new bitmap on the canvas, with the a*-b* plane drawn on it.
void drawPlaneAB(platform::Canvas &canvas);
// A new bitmap on the canvas, with the L* scale drawn on it.
void drawScaleL(platform::Canvas &canvas);

} // namespace diagram
