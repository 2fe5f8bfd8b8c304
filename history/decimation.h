#pragma once
// Which points of a long series a chart draws. A chart a few hundred pixels
// wide cannot show 200,000 runs one by one, and drawing them all costs
// minutes and gigabytes; so the chart is cut into a grid of `columns` equal
// columns of the x range and `rows` equal rows of the y range, and each
// column keeps, of the points that fall in it, the first and the last
// (where the line enters and leaves it), the lowest and the highest (its
// extent), and a flagged point (a run that breaks a rule, which a person
// must see however crowded the chart is) in each of its cells for each kind
// of flag: a second mark of the same kind in the same cell would be drawn
// on top of the first. The points at the two ends of the x range are kept
// too. Drawn on a grid that fine or coarser, the line, the marks and the
// axes look as they would with every point.
//
// A series of at most 4 × columns points is kept whole. The points need not
// be ordered by x (runs are in recording order); the indices come back in
// the points' own order, so the line is joined as before. A point whose y
// is not finite is kept only when flagged. Statistics, lists and exports
// use every run: this only thins what is drawn.
//
// Example: 10 points at x 0..9, y 0 except y 5 at x 3 (flagged at x 7), in
// 2 columns (x 0–4, 5–9) are more than 4 × 2, so column one keeps 0
// (first, lowest), 3 (highest) and 4 (last); column two 5, 7 and 9.

#include <QtGlobal>

#include <vector>

namespace history {

struct PlotSample
{
    qint64 x = 0;
    double y = 0;
    int flag = 0; // 0: plain; any other value a kind of mark that must show
};

// The grid a control chart is thinned to: finer than a chart's plot area
// on any screen, so that what is left out never shows.
inline constexpr int kDrawnColumns = 600;
inline constexpr int kDrawnRows = 200;

// The indices of the points to draw, ascending.
std::vector<std::size_t> pointsToDraw(const std::vector<PlotSample> &points, int columns = kDrawnColumns,
                                      int rows = kDrawnRows);

} // namespace history
