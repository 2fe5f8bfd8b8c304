#include "diagram/markers.h"

#include "platform/canvas.h"
#include "platform/checked.h"
#include "platform/numbers.h"
#include "platform/real.h"

#include <QColor>
#include <QString>

namespace diagram {

namespace {

// A two-digit number is 3 pixels wider to the left, so that both stay
// centred on the sample's point.
bool oneDigit(int n)
{
    return n <= 9;
}

long double readCell(const platform::CellTable &cells, int column, int row)
{
    return platform::textToReal(cells.cell(column, row).toStdString());
}

} // namespace

QPoint planeMarkerPosition(int n, long double a, long double b)
{
    const int x = platform::checkedAdd(platform::roundToInt32(3.5L * a), oneDigit(n) ? 43 : 40);
    const int y = platform::checkedSub(250, platform::roundToInt32(3.5L * b));
    return {x, y};
}

QPoint scaleMarkerPosition(int n, long double L)
{
    const int y = platform::checkedSub(291, platform::roundToInt32(2.8L * L + 9));
    return {oneDigit(n) ? 20 : 17, y};
}

void setMarkerFont(platform::Canvas &canvas)
{
    canvas.setFontName(QStringLiteral("Times"));
    canvas.setFontSize(8);
    canvas.setFontColor(QColor(255, 0, 0));
}

void drawMarker(platform::Canvas &plane, platform::Canvas &scale, int n, long double a, long double b,
                long double L)
{
    setMarkerFont(plane);
    setMarkerFont(scale);
    const QString text = QString::number(n);
    const QPoint onPlane = planeMarkerPosition(n, a, b);
    plane.textOut(onPlane.x(), onPlane.y(), text);
    const QPoint onScale = scaleMarkerPosition(n, L);
    scale.textOut(onScale.x(), onScale.y(), text);
}

void redrawMarker(platform::CellTable &cells, int row, std::int32_t filaActual, platform::Canvas &plane,
                  platform::Canvas &scale)
{
    setMarkerFont(plane);
    setMarkerFont(scale);
    for (int column = 5; column <= 9; ++column) {
        const QString &text = cells.cell(column, row);
        if (text.contains(QLatin1Char('.')))
            cells.setCell(column, row,
                          QString::fromStdString(platform::firstPointToComma(text.toStdString())));
    }
    if (row >= filaActual)
        return;
    const QString number = QString::number(row);
    const long double b = readCell(cells, 9, row);
    const long double a = readCell(cells, 8, row);
    const QPoint onPlane = planeMarkerPosition(row, a, b);
    plane.textOut(onPlane.x(), onPlane.y(), number);
    const long double L = readCell(cells, 5, row);
    const QPoint onScale = scaleMarkerPosition(row, L);
    scale.textOut(onScale.x(), onScale.y(), number);
}

} // namespace diagram
