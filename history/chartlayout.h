#pragma once
// The charts of a wine's evolution and of a control wine, laid out as plain
// data: what each chart's points, lines and colours are, and the list of
// violations beside the control charts. The windows hand this to the plot
// module, which only draws it; everything a person checks on the chart is
// decided here and tested without a window.
//
// The x axis is the instant (milliseconds since 1970 UTC); the y axis the
// quantity. Hue angles are drawn continuous: each point's h* is taken
// within 180° of the series' first (the evolution) or around the centre
// line (the control chart), so a red wine crossing 0° does not jump by
// 360°; tooltips show the angle as measured.
//
// Control charts: the centre line (the baseline's mean, green), ±2 s
// (warning, orange, dashed) and ±3 s (action, dark red, dashed). A run is red on
// a quantity's chart when it is one of the runs that make an action rule
// (1-3s, 2-2s, R-4s, 4-1s, 10-x) on that quantity, orange when it only
// completes 1-2s there, grey when it belongs to the baseline, blue
// otherwise.

#include "history/controlchart.h"
#include "history/series.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace history {

struct ChartPoint
{
    qint64 msecs = 0; // the instant, ms since 1970 UTC
    double y = 0;
    QColor colour;
    QString tooltip; // date, label and values
};

struct ChartSeries
{
    QString name; // the wine's whole label; the legend shows legendName(name)
    QColor colour; // the line's
    bool line = true; // points joined by a line
    QList<ChartPoint> points;
};

struct ChartLine
{
    QString name;
    double y = 0;
    QColor colour;
    bool dashed = false;
};

struct ChartLayout
{
    QString title;
    QString yTitle;
    QList<ChartSeries> series;
    QList<ChartLine> lines; // horizontal, across the whole x range
    QString xTitle = QStringLiteral("Fecha de la medición");
    qint64 xMin = 0, xMax = 0;
    // Every point and line inside, with a margin, both ends on a round tick
    // (diagram::roundTicks): yIntervals steps, labels with yDecimals.
    double yMin = 0, yMax = 0;
    int yIntervals = 1;
    int yDecimals = 0;
    bool nonNegative = false; // ΔE00: the axis never goes below 0
    // h*: the line is drawn unwrapped (350° → 370°), the labels read as
    // angles (350, 0, 10): tickLabels[i] is tick i's label.
    bool angle = false;
    QStringList tickLabels;
    bool legend = false;
};

// A legend's name for a label: at most 24 characters, a longer one cut with
// "…" (the plots show the whole label in the legend entry's tooltip).
inline QString legendName(const QString &label)
{
    constexpr qsizetype kLongest = 24;
    return label.size() <= kLongest ? label : label.left(kLongest - 1).trimmed() + QStringLiteral("…");
}

// A hue drawn unwrapped as the angle it is, 0 to 360: 370 → "10", -20 → "340".
QString angleText(double degrees, int decimals);

// What a Westgard rule means, for the violations' tooltips ("1-3s": "Una
// medición más allá de 3 s: error aleatorio o sistemático grande.").
QString ruleMeaning(const QString &rule);

// The colours, as constants so that tests can name them.
inline const QColor kBaselinePoint {0x80, 0x80, 0x80};
inline const QColor kNormalPoint {0x1f, 0x4e, 0x9a};
inline const QColor kWarningPoint {0xe0, 0x80, 0x00};
inline const QColor kActionPoint {0xd0, 0x00, 0x00};
inline const QColor kCentreLine {0x00, 0x80, 0x00};
inline const QColor kWarningLine {0xe0, 0x80, 0x00};
inline const QColor kActionLine {0xa0, 0x00, 0x00}; // darker than a red run, told apart on the chart

// Wine k's colour in the evolution charts (ten distinct colours, then again).
QColor wineColour(int k);

// "dd/MM/yyyy HH:mm" in the instant's own offset.
QString shownInstant(const QDateTime &instant);

// Four charts: L*, C*, h* and ΔE00 to the first measurement, one series per
// wine (in the given order, its label as the name). They have no legend of
// their own: a chart a quarter of the window wide cuts three names side by
// side to a few letters; evolutionLegend() is shown once, above them.
QList<ChartLayout> layOutEvolution(const std::vector<std::vector<SeriesPoint>> &wines);

struct LegendEntry
{
    QString name; // the wine's whole label
    QColor colour;
};
// The wines drawn, in the charts' order, with their colours.
QList<LegendEntry> evolutionLegend(const QList<ChartLayout> &charts);
// The legend as rich text for a wrapping label: "● name" entries in their
// colours, a name never broken across lines (entries wrap between them),
// the names escaped.
QString legendHtml(const QList<LegendEntry> &entries);

struct ViolationRow
{
    int run = 0; // index into the chart's runs
    QString date, quantity, rule, value, z; // as the list shows them
};

// The violations of one run together: its date, what it broke
// ("L*: 1-2s, 1-3s · ΔE00: 1-2s"), whether an action rule is among them,
// and its rows in `violations`.
struct ViolationRun
{
    int run = 0;
    QString date;
    QString summary;
    bool action = false;
    QList<qsizetype> rows;
};

struct ControlLayout
{
    QList<ChartLayout> charts; // L*, a*, b*, C*, h*, ΔE00, in that order
    QList<ViolationRow> violations; // in the chart's order, values with a decimal comma
    QList<ViolationRun> violationRuns; // one per run that broke a rule, in the runs' order
};

// A long series' charts hold only the points drawn (decimation.h: each
// pixel column's extremes and every run that breaks a rule); the
// violations hold every run's.
ControlLayout layOutControlCharts(const ControlChart &chart);

// --- The charts exported as a picture or a page -------------------------

// A title in lines no wider than `width` (as `textWidth` measures a text):
// broken after a " · " or a ", " where it can, else at a space; a word
// longer than the width stands alone on its line. Never cut.
QStringList wrappedTitle(const QString &title, int width,
                         const std::function<int(const QString &)> &textWidth);

// Where the parts of an export go, in the picture's or the page's pixels.
struct ExportLayout
{
    QStringList titleLines;
    QRect title; // the lines, one lineHeight each, under one another
    QRect charts; // where the charts' picture is drawn
    QSize render; // the size the charts are rendered at, in screen pixels
};

// A PNG: as wide as the charts (or `atLeast`, the table's width), the
// whole title above them on as many lines as it needs, the charts at their
// size on screen.
ExportLayout layOutPicture(const QString &title, QSize charts, int atLeast, int lineHeight,
                           const std::function<int(const QString &)> &textWidth);
// A PDF page: the whole title at the top, the charts filling the rest of
// the page. They are rendered at their size on screen stretched in one
// direction to the room's shape (never squeezed), so that four or six
// charts use the page, not a band of it; then scaled to the room.
ExportLayout layOutPage(const QString &title, QSize charts, QSize page, int lineHeight,
                        const std::function<int(const QString &)> &textWidth);

// The control chart as a table for a spreadsheet: a block of limits
// (quantity, n, mean, sd, "Media − 3 s" … "Media + 3 s": headings a
// spreadsheet keeps as text; ΔE00 is a distance, so its lower limits are
// never below 0: "Media − 3 s" of ΔE00 mean 0,8, s 0,5 is 0, as its chart's
// lines are), an empty row, and one row per run (date and
// time "05/03/2026 10:00:00" in the run's own offset, as the history's
// export writes it, the offset "UTC+01:00", label, baseline yes/no, value and z of each
// quantity, the rules it completes as "L*:1-3s, …"). Numbers with a
// decimal point, for exchange::toCsv.
QList<QStringList> controlTable(const ControlChart &chart);

} // namespace history
