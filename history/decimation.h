#pragma once
// Which points of a long series a chart draws. A chart a few hundred pixels
// wide cannot show 200,000 runs one by one, and drawing them all costs
// minutes and gigabytes; so the x range is cut into `columns` equal columns
// and each column keeps, of the points that fall in it, the first and the
// last (where the line enters and leaves it), the lowest and the highest
// (its extent), and every flagged point (a run that breaks a rule, which a
// person must see however crowded the chart is), besides the points at
// the two ends of the x range. Drawn at that width or narrower, the line
// and the axes look as they would with every point.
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
    bool flagged = false;
};

// The columns a control chart is thinned to: wider than any chart on a
// screen, so that what is left out never shows.
inline constexpr int kDrawnColumns = 2000;

// The indices of the points to draw, ascending.
std::vector<std::size_t> pointsToDraw(const std::vector<PlotSample> &points, int columns = kDrawnColumns);

} // namespace history
