#include "diagram/markers.h"

#include "platform/canvas.h"
#include "platform/checked.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/real.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <string>

namespace diagram {

namespace {

// A two-digit number is 3 pixels wider to the left, so that both stay
// centred on the sample's point.
bool oneDigit(int n)
{
    return n <= 9;
}

// A row's marker from the texts of its L* (column 5), a* (8) and b* (9)
// cells: b* and a* are read and the plane's marker drawn, then L* is read and
// the scale's marker drawn, so a failing L* leaves the plane's marker.
template<typename CellText>
void drawRowMarker(CellText cellText, int row, platform::Canvas &plane, platform::Canvas &scale)
{
    const auto read = [&](int column) { return platform::textToReal(cellText(column)); };
    const QString number = QString::number(row);
    const long double b = read(9);
    const long double a = read(8);
    const QPoint onPlane = planeMarkerPosition(row, a, b);
    plane.textOut(onPlane.x(), onPlane.y(), number);
    const long double L = read(5);
    const QPoint onScale = scaleMarkerPosition(row, L);
    scale.textOut(onScale.x(), onScale.y(), number);
}

// The text a click on the row leaves in a cell of columns 5 to 9.
std::string asClicked(const QString &text)
{
    const std::string utf8 = text.toStdString();
    return text.contains(QLatin1Char('.')) ? platform::firstPointToComma(utf8) : utf8;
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
    drawRowMarker([&](int column) { return cells.cell(column, row).toStdString(); }, row, plane, scale);
}

std::vector<int> drawAllMarkers(const platform::CellTable &cells, std::int32_t filaActual,
                                platform::Canvas &plane, platform::Canvas &scale)
{
    setMarkerFont(plane);
    setMarkerFont(scale);
    std::vector<int> skipped;
    const int last = std::min<std::int32_t>(filaActual - 1, platform::CellTable::kRows - 1);
    for (int row = 1; row <= last; ++row) {
        const auto cellText = [&](int column) { return asClicked(cells.cell(column, row)); };
        try {
            const auto read = [&](int column) { return platform::textToReal(cellText(column)); };
            planeMarkerPosition(row, read(8), read(9));
            scaleMarkerPosition(row, read(5));
        } catch (const platform::Error &) {
            skipped.push_back(row);
            continue;
        }
        drawRowMarker(cellText, row, plane, scale);
    }
    return skipped;
}

} // namespace diagram
