#include "print/reportlayout.h"

#include "colour/resultstable.h"
#include "platform/error.h"
#include "platform/real.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace print {

namespace {

using platform::roundToInt32;

// base + steps * pitch, refused when it leaves the 32-bit range.
int offset(int base, std::int64_t steps, int pitch)
{
    const std::int64_t value = base + steps * static_cast<std::int64_t>(pitch);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw platform::Error(platform::errors::kIntegerOverflow);
    return static_cast<int>(value);
}

struct Header
{
    const char16_t *text;
    long double divisor; // of W: the text's left edge
};

// The header row. Unlike the grid's headings they carry no leading blanks:
// each stands at its own position.
constexpr std::array<Header, 10> kHeaders {{
    {u"n\u00ba", 21.0L},
    {u"Muestra", 9.5L},
    {u"X", 4.5495L},
    {u"Y", 3.4606L},
    {u"Z", 2.7924L},
    {u"L*", 2.3404L},
    {u"C*", 2.0144L},
    {u"h*", 1.7681L},
    {u"a*", 1.5755L},
    {u"b*", 1.4206L},
}};

// The N whose rows the report lays out. Rows 1 to FilaActual - 1 are the
// samples, except in a full table: FilaActual stays at 50 while row 50 holds
// the 50th sample, which the result file keeps and the report must not
// leave out. Row 50 counts as filled when any of its columns 1 to 9 holds
// text (column 0 always holds the row's number); the page has room for the
// one more row.
std::int64_t layoutN(int n, const platform::CellTable &cells)
{
    if (n == colour::kMaxSamples && colour::lastSampleRow(cells, n) == colour::kMaxSamples)
        return std::int64_t(n) + 1;
    return n;
}

} // namespace

QString reportHeading(const QString &caption, const QString &dateTime)
{
    return caption + QStringLiteral("          (") + dateTime + QLatin1Char(')');
}

ReportLayout layOutReport(int width, int height, int n, const QString &heading,
                          const platform::CellTable &cells)
{
    // The divisions run in long double, as wide as the measures were
    // computed with originally, so that every rounding lands on the same
    // pixel.
    const long double W = width;
    const long double H = height;
    const int p = roundToInt32(H / 55.125L);
    const int t0 = roundToInt32(H / 26.46L);
    const int t1 = roundToInt32(H / 17.8784L);
    const int xL = roundToInt32(W / 27.3676L);
    const int xR = roundToInt32(W / 1.3415L);
    const int xS = roundToInt32(W / 13.91L);
    const int x0 = roundToInt32(W / 5.2047L);
    const int q = roundToInt32(W / 14.46L);
    const int textTop = roundToInt32(H / 17.2565L);
    const std::int64_t N = layoutN(n, cells);
    const int bottom = offset(t1, N, p);

    ReportLayout layout;

    // Rule 0 is the top of the table, rule 1 the top of the header row, rule
    // 2 the top of grid row 1 and rule N + 1 the bottom.
    for (std::int64_t i = 0; i <= N + 1; ++i) {
        const int y = offset(t0, i, p);
        layout.lines.append(QLine(xL, y, xR, y));
    }
    layout.lines.append(QLine(xS, t1, xS, bottom)); // closes the number column
    layout.lines.append(QLine(xL, t0, xL, bottom)); // left border
    if (N >= 1) {
        // Rule 0 closes the "Muestra" column; rule j is the left edge of the
        // j-th value column, and the last one closes at the right border.
        for (int j = 0; j <= 7; ++j) {
            const int x = offset(x0, j, q);
            layout.lines.append(QLine(x, t1, x, bottom));
        }
    }
    layout.lines.append(QLine(xR, t0, xR, bottom)); // right border
    layout.table = QRect(QPoint(xL, t0), QPoint(xR, std::max(offset(t0, N + 1, p), bottom)));

    layout.texts.append({QPoint(roundToInt32(W / 19.28L), roundToInt32(H / 79.38L)), heading});
    // The masculine ordinal sign after "10", not the degree sign of the
    // window's own heading.
    layout.texts.append({QPoint(roundToInt32(W / 4.0L), roundToInt32(H / 24.8062L)),
                         QStringLiteral("Coordenadas con iluminante D65 y observador 10\u00ba")});
    for (const Header &header : kHeaders)
        layout.texts.append(
            {QPoint(roundToInt32(W / header.divisor), textTop), QString::fromUtf16(header.text)});

    if (N >= 2) {
        int columnX[platform::CellTable::kColumns];
        columnX[0] = roundToInt32(W / 21.0L);
        columnX[1] = roundToInt32(W / 12.0L);
        const int valueBase = roundToInt32(W / 14.8821L);
        for (int c = 2; c < platform::CellTable::kColumns; ++c)
            columnX[c] = offset(valueBase, c, q);
        for (int c = 0; c < platform::CellTable::kColumns; ++c) {
            for (int r = 1; r <= N - 1; ++r) {
                const QString text = r < platform::CellTable::kRows ? cells.cell(c, r) : QString();
                layout.texts.append({QPoint(columnX[c], offset(textTop, r, p)), text});
            }
        }
    }
    return layout;
}

QFont reportFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    // Whole pixels of the text colour only, as on the printer's canvas.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void paintReport(QPainter &painter, const ReportLayout &layout)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setBrush(Qt::NoBrush);

    // A cosmetic pen is one device pixel wide on any device; the flat cap
    // leaves the end pixel out, as the canvas's line drawing does.
    painter.setPen(QPen(Qt::black, 0, Qt::SolidLine, Qt::FlatCap));
    for (const QLine &line : layout.lines)
        painter.drawLine(line);

    painter.setFont(reportFont());
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Qt::black);
    for (const ReportText &text : layout.texts) {
        if (text.text.isEmpty())
            continue;
        const QString shown = platform::cellTextOnOneLine(text.text);
        painter.fillRect(QRect(text.topLeft, QSize(metrics.horizontalAdvance(shown), metrics.height())),
                         Qt::white);
        painter.drawText(text.topLeft + QPoint(0, metrics.ascent()), shown);
    }
    painter.restore();
}

} // namespace print
