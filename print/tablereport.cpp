/*
 * Turns a table into pages of positioned texts and rule heights, then paints them one page at a
 * time. Layout measures the columns first, then moves one running y down the current page,
 * starting another page when the next row or the closing block would cross the bottom. Painting
 * only reads the finished pages, so its font must match the one behind the measuring callback.
 */
#include "print/tablereport.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace print {

namespace {

QList<int> tableReportColumnWidths(const TableReportInput &input, int width, const TextWidth &textWidth,
                                   int gap)
{
    // The headings fix the number of columns: cells beyond them are neither measured nor printed.
    QList<int> widths;
    for (const QString &heading : input.headings)
        widths.append(textWidth(heading, true) + gap);
    for (const QStringList &row : input.rows)
        for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], textWidth(row[c], false) + gap);
    qint64 total = 0;
    for (int w : widths)
        total += w;
    // Multiplying in 64 bits avoids overflow, and rounding down keeps the sum within the page: 300
    // and 500 on a width of 600 become 225 and 375.
    if (total > width)
        for (int &w : widths)
            w = int(qint64(w) * width / total);
    return widths;
}

} // namespace

QList<TableReportPage> layOutTableReport(const TableReportInput &input, int width, int height,
                                         const TextWidth &textWidth, int lineHeight)
{
    const int gap = lineHeight / 2;
    const QList<int> widths = tableReportColumnWidths(input, width, textWidth, gap);
    QList<TableReportPage> pages(1);
    int y = 0;
    const auto line = [&](const QString &text, bool bold) {
        pages.last().texts.append({QRect(0, y, width, lineHeight), text, bold});
        y += lineHeight;
    };
    const auto newPage = [&] {
        pages.append(TableReportPage());
        y = 0;
    };
    const auto tableRow = [&](const QStringList &cells, bool bold) {
        int x = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            // The gap stays blank at the column's right; a column shrunk below it gets an empty
            // box, not a negative one.
            pages.last().texts.append({QRect(x, y, std::max(0, widths[c] - gap), lineHeight),
                                       c < cells.size() ? cells[c] : QString(), bold});
            x += widths[c];
        }
        y += lineHeight;
    };
    const auto headingRow = [&] {
        tableRow(input.headings, true);
        pages.last().ruleYs.append(y);
        y += gap;
    };

    line(input.title, true);
    for (const QString &text : input.introLines)
        line(text, false);
    y += lineHeight;
    headingRow();
    for (const QStringList &row : input.rows) {
        // Checked once per row, so even a page too short for a row cannot loop forever.
        if (y + lineHeight > height) {
            newPage();
            headingRow();
        }
        tableRow(row, false);
    }
    // One blank line plus the closing lines, kept together; a new page drops the blank line.
    const int closing = int(lineHeight * (input.closingLines.size() + 1));
    if (y + closing > height)
        newPage();
    else
        y += lineHeight;
    for (const QString &text : input.closingLines)
        line(text, false);
    return pages;
}

void paintTableReportPage(QPainter &painter, const TableReportPage &page)
{
    const QFont normal = painter.font();
    QFont bold = normal;
    bold.setBold(true);
    for (const TableReportText &text : page.texts) {
        painter.setFont(text.bold ? bold : normal);
        const QFontMetrics metrics(painter.font(), painter.device());
        painter.drawText(text.box, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text.text, Qt::ElideRight, text.box.width()));
    }
    painter.setFont(normal);
    const int right = painter.device()->width();
    for (int ruleY : page.ruleYs)
        painter.drawLine(0, ruleY, right, ruleY);
}

} // namespace print
