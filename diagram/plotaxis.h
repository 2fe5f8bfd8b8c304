#pragma once
// The rules of the Espectros plot that need no window: round axis ticks, a
// stable style per spectrum, and how many series the plot and its legend
// show.
//
// Ticks: the step is 1, 2 or 5 times a power of ten, the smallest such step
// that covers [low, high] in at most maxIntervals intervals; the axis runs
// from low rounded down to a step to high rounded up to one. So 380–780 nm
// in at most 20 intervals gives 380, 400 … 780, and absorbances 0–1.37 in at
// most 10 give 0, 0.2 … 1.4 with one decimal.

#include <QColor>
#include <QString>

namespace diagram {

struct AxisTicks
{
    double first = 0; // the axis' ends, both on a tick
    double last = 1;
    double step = 1;
    int intervals = 1; // (last - first) / step
    int decimals = 0; // what a label needs to show the step
};

// low <= high; an empty or non-finite range gives 0 to 1 in steps of 1
// after widening it by one step. maxIntervals >= 1.
AxisTicks roundTicks(double low, double high, int maxIntervals);

// A spectrum's line: ten well-separated colours, then the same ten with a
// dashed, dotted, dash-dot and dash-dot-dot line, and round again. index >= 0
// is the spectrum's own number (given once on import, kept while it lives).
struct SeriesStyle
{
    QColor colour;
    Qt::PenStyle line = Qt::SolidLine;
};
SeriesStyle seriesStyle(int index);

// At most this many selected spectra are drawn, and the legend names at most
// kLegendEntries of them; the rest it counts: "y 12 más".
inline constexpr int kMaxPlottedSeries = 40;
inline constexpr int kLegendEntries = 12;
QString legendRest(int selected);

} // namespace diagram
