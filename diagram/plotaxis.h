#pragma once
// The rules of the Espectros plot that need no window: round axis ticks, the
// part of a spectrum drawn and the absorbance axis it needs, a stable style
// per spectrum, and how many series the plot and its legend show.
//
// Ticks: the step is 1, 2 or 5 times a power of ten, the smallest such step
// that covers [low, high] in at most maxIntervals intervals; the axis runs
// from low rounded down to a step to high rounded up to one. So 380–780 nm
// in at most 20 intervals gives 380, 400 … 780, and absorbances 0–1.37 in at
// most 10 give 0, 0.2 … 1.4 with one decimal.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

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

// A spectrum's line as the plot draws it, from its points (wavelengths in nm,
// ascending) and their absorbances: the points from 10 nm before `first` to
// 10 nm after `last`, so that the line runs on to the frame's edge, each
// absorbance stopped at kAbsorbanceCeiling (an opaque point's +inf too).
// `highest` is the largest absorbance drawn between first and last, 0 when
// there is none.
inline constexpr double kAbsorbanceCeiling = 6;
struct PlottedLine
{
    QList<QPointF> points;
    double highest = 0;
};
PlottedLine plottedLine(const std::vector<double> &wavelengths, const std::vector<double> &absorbances,
                        double first, double last);

// The absorbance axis for lines whose highest point is `highest`: from 0 in
// at most 10 round intervals, never shorter than 0 to 0.1 (an empty plot, a
// clear sample).
AxisTicks absorbanceTicks(double highest);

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
