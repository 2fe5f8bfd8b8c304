#pragma once
// A table printed on as many pages as it needs: a title and lines under it
// (the first page only), the table's heading row repeated at the top of
// every page, the rows in order, and closing lines after the last row
// (moved to a page of their own when they do not fit under it). Laid out as
// plain data for a printable area of width x height device pixels; painted
// by paintTableReport.
//
// Column widths: each column gets its widest text (heading or cell) plus a
// gap; when they add up to more than the width, every column shrinks in
// proportion and a text longer than its column is cut with "…" when painted.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace print {

struct TableReportText
{
    QRect box; // the text is painted inside it, left-aligned, cut with "…"
    QString text;
    bool bold = false;
};

struct TableReportPage
{
    QList<TableReportText> texts;
    QList<int> ruleYs; // a full-width line under the heading row
};

struct TableReportInput
{
    QString title;
    QStringList introLines; // under the title
    QStringList headings;
    QList<QStringList> rows; // each as long as headings
    QStringList closingLines; // after the last row
};

// textWidth gives a text's width (bold: in the bold font of the headings)
// and lineHeight a line's height, both in device pixels of the font the
// report is painted in (QFontMetrics, rounded up). Always at least one page.
using TextWidth = std::function<int(const QString &text, bool bold)>;
QList<TableReportPage> layOutTableReport(const TableReportInput &input, int width, int height,
                                         const TextWidth &textWidth, int lineHeight);

// Paints one page with the painter's font and pen.
void paintTableReportPage(QPainter &painter, const TableReportPage &page);

} // namespace print
