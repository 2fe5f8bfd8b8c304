#include "diagram/plano.h"

#include "platform/canvas.h"

#include <QString>

namespace diagram {

namespace {

const QColor kAxisColor {0, 0, 0};

} // namespace

void drawPlaneAB(platform::Canvas &canvas)
{
    canvas.newBitmap(kPlaneWidth, kPlaneHeight);
    canvas.setBrushColor(kPlaneBackground);
    canvas.floodFill(0, 0);

    canvas.setPenColor(kAxisColor);
    canvas.line(45, 2, 45, 303); // b* axis
    // Ten ticks every 10 units from b* = 70; the last, at y = 325, lies
    // below the bitmap.
    for (int i = 0; i <= 9; ++i)
        canvas.line(43, 10 + 35 * i, 48, 10 + 35 * i);

    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setFontSize(7);
    for (int i = 0; i <= 6; ++i)
        canvas.textOut(32, 5 + 35 * i, QString::number(70 - 10 * i));
    canvas.textOut(37, 257, QStringLiteral("0"));
    canvas.textOut(29, 285, QStringLiteral("-10"));

    canvas.line(2, 255, 300, 255); // a* axis
    for (int i = 0; i <= 9; ++i)
        canvas.line(10 + 35 * i, 253, 10 + 35 * i, 258);
    for (int i = 1; i <= 7; ++i)
        canvas.textOut(41 + 35 * i, 257, QString::number(10 * i));
    canvas.textOut(4, 257, QStringLiteral("-10"));

    // The grid leaves gaps for the labels: x = 30 to 44 beside the b* labels
    // (from x = 26 on the line of b* = -10, whose label is wider) and
    // y = 255 to 267 for the row of a* labels.
    canvas.setPenColor(kGridColor);
    for (int i = 0; i <= 6; ++i) {
        const int y = 10 + 35 * i;
        canvas.line(45, y, 303, y);
        canvas.line(2, y, 30, y);
    }
    canvas.line(45, 290, 303, 290);
    canvas.line(2, 290, 26, 290);
    for (int i = 0; i <= 6; ++i) {
        const int x = 80 + 35 * i;
        canvas.line(x, 2, x, 255);
        canvas.line(x, 268, x, 303);
    }
    canvas.line(10, 2, 10, 255);
    canvas.line(10, 268, 10, 303);

    canvas.setFontSize(10);
    canvas.setFontBold(true);
    canvas.setFontColor(kCaptionColor);
    canvas.textOut(13, 106, QStringLiteral("b*"));
    canvas.textOut(181, 270, QStringLiteral("a*"));
}

void drawScaleL(platform::Canvas &canvas)
{
    canvas.newBitmap(kScaleWidth, kScaleHeight);
    canvas.setBrushColor(kScaleBackground);
    canvas.floodFill(0, 0);

    canvas.setPenColor(kAxisColor);
    canvas.line(15, 3, 15, 300);
    // Twelve ticks every 10 units from L* = 100; the last, at y = 317, lies
    // below the bitmap.
    for (int i = 0; i <= 11; ++i)
        canvas.line(15, 9 + 28 * i, 18, 9 + 28 * i);

    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setFontSize(7);
    canvas.textOut(0, 4, QStringLiteral("100"));
    for (int i = 1; i <= 9; ++i)
        canvas.textOut(4, 4 + 28 * i, QString::number(100 - 10 * i));
    canvas.textOut(9, 284, QStringLiteral("0"));

    canvas.setFontSize(10);
    canvas.setFontBold(true);
    canvas.setFontColor(kCaptionColor);
    canvas.textOut(1, 155, QStringLiteral("L*"));

    // Right of the ticks to the bitmap's last column.
    canvas.setPenColor(kGridColor);
    for (int i = 0; i <= 11; ++i)
        canvas.line(19, 9 + 28 * i, 35, 9 + 28 * i);
}

} // namespace diagram
