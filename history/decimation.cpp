/*
 * Thins a series in one pass over the points, after a first look at the x and y ranges that fixes
 * the grid. Each column remembers indices rather than points, and everything chosen is marked in
 * one keep array, which is finally read in order.
 */
#include "history/decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace history {

namespace {

// Marks a column that has no finite point yet.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct ColumnPicks
{
    std::size_t first = kNone, last = kNone, lowest = kNone, highest = kNone;
};

// Which of `cells` equal parts of [low, low + span] a value falls in.
std::size_t gridCell(double value, double low, double span, int cells)
{
    const double part = (value - low) / span * cells;
    // The top of the range would land one past the end: value 9 in 0..9 with 2 cells gives part 2,
    // cut to cell 1. Negative parts are raised to 0 before the unsigned cast.
    return std::min(static_cast<std::size_t>(std::max(0.0, part)), static_cast<std::size_t>(cells - 1));
}

} // namespace

std::vector<std::size_t> pointsToDraw(const std::vector<PlotSample> &points, int columns, int rows)
{
    std::vector<std::size_t> kept;
    const std::size_t n = points.size();
    // Also guarantees that points is not empty below, where the minimum and maximum are
    // dereferenced.
    if (columns < 1 || rows < 1 || n <= 4 * static_cast<std::size_t>(columns)) {
        kept.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            kept[i] = i;
        return kept;
    }
    const auto [lowX, highX] = std::minmax_element(
        points.begin(), points.end(), [](const PlotSample &a, const PlotSample &b) { return a.x < b.x; });
    const double left = double(lowX->x);
    // Avoids dividing by zero when all x are equal. As x is a whole number, no other range is
    // changed.
    const double width = std::max(1.0, double(highX->x) - left);
    double bottom = std::numeric_limits<double>::infinity(), top = -bottom;
    for (const PlotSample &p : points)
        if (std::isfinite(p.y)) {
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
    const double height = top > bottom ? top - bottom : 1.0;

    std::vector<ColumnPicks> picks(static_cast<std::size_t>(columns));
    std::vector<bool> keep(n, false);
    std::set<std::tuple<std::size_t, std::size_t, int>> marked; // column, row, flag
    for (std::size_t i = 0; i < n; ++i) {
        const PlotSample &p = points[i];
        const std::size_t column = gridCell(double(p.x), left, width, columns);
        if (!std::isfinite(p.y)) {
            keep[i] = keep[i] || p.flag != 0;
            continue;
        }
        // insert reports true only for a new column, row and flag, so the earliest such point is
        // the one kept.
        if (p.flag != 0 && marked.insert({column, gridCell(p.y, bottom, height, rows), p.flag}).second)
            keep[i] = true;
        ColumnPicks &c = picks[column];
        if (c.first == kNone)
            c.first = c.lowest = c.highest = i;
        c.last = i;
        // Strict comparisons keep the earliest of equal points.
        if (p.y < points[c.lowest].y)
            c.lowest = i;
        if (p.y > points[c.highest].y)
            c.highest = i;
    }
    // The x range's two ends, so that the axis spans what it would.
    keep[static_cast<std::size_t>(lowX - points.begin())] = true;
    keep[static_cast<std::size_t>(highX - points.begin())] = true;
    for (const ColumnPicks &c : picks)
        if (c.first != kNone)
            for (std::size_t i : {c.first, c.last, c.lowest, c.highest})
                keep[i] = true;
    // A point picked for several reasons comes out once, and the indices ascend.
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(i);
    return kept;
}

} // namespace history
