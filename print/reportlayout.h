#pragma once
// The printed report as a page of lines and texts: where every rule of the
// results table and every text falls on a printable area of W x H device
// pixels, for a table whose rows 1 to N - 1 are printed (N is FilaActual;
// a full table, N = 50 with row 50 filled, prints rows 1 to 50).
// Every position is a fixed fraction of the page, rounded halves to even, so
// the report keeps its proportions on any printer.
//
// The page is drawn in list order: all lines first, then the texts, each
// text on an opaque white box. A text longer than its column therefore runs
// across the rules after it and hides them, and the texts drawn after it
// (the later columns) stand on top of it.

#include "platform/celltable.h"

#include <QFont>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace print {

struct ReportText
{
    QPoint topLeft;
    QString text;

    bool operator==(const ReportText &) const = default;
};

struct ReportLayout
{
    QList<QLine> lines; // from p1() to p2(), the end pixel left out
    QList<ReportText> texts; // heading, table title, header row, data rows
    // The box the rules span: left and right borders, rule 0 and the lowest
    // end of any rule (the bottom rule or the column rules, whichever reaches
    // further down). What the PDF adds stands below it, between its borders.
    QRect table;
};

// The heading line: the window's caption, ten blanks and "(", the date and
// time, and ")".
QString reportHeading(const QString &caption, const QString &dateTime);

// The page for a printable area of width x height device pixels and
// FilaActual = n. Data rows are printed only for n >= 2, column by column
// and within a column from row 1 to row n - 1; a row beyond the table's 50
// prints empty texts. When n is 50 and any of columns 1 to 9 of row 50
// holds text, row 50 is printed too and the page is laid out as for n = 51. Raises "Integer overflow" when a
// position leaves the 32-bit range (an n far beyond the table's 50 rows).
ReportLayout layOutReport(int width, int height, int n, const QString &heading,
                          const platform::CellTable &cells);

// The printer canvas's default font, standing in for "MS Sans Serif" of 8
// points: the point size follows the device, so it is 8 points on paper.
QFont reportFont();

// Draws the page on any painter with the printer canvas's defaults and
// nothing of the painter's own: solid black lines one device pixel wide,
// texts in reportFont() and black, each on a white box as wide as its
// advance and as high as the font. The painter's state is restored after.
void paintReport(QPainter &painter, const ReportLayout &layout);

} // namespace print
