#include "history/decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace history {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct ColumnPicks
{
    std::size_t first = kNone, last = kNone, lowest = kNone, highest = kNone;
};

} // namespace

std::vector<std::size_t> pointsToDraw(const std::vector<PlotSample> &points, int columns)
{
    std::vector<std::size_t> kept;
    const std::size_t n = points.size();
    if (columns < 1 || n <= 4 * static_cast<std::size_t>(columns)) {
        kept.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            kept[i] = i;
        return kept;
    }
    const auto [lowX, highX] = std::minmax_element(points.begin(), points.end(),
                                                   [](const PlotSample &a, const PlotSample &b) { return a.x < b.x; });
    const double left = double(lowX->x);
    const double width = std::max(1.0, double(highX->x) - left);
    std::vector<ColumnPicks> picks(static_cast<std::size_t>(columns));
    std::vector<bool> keep(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const PlotSample &p = points[i];
        if (p.flagged)
            keep[i] = true;
        if (!std::isfinite(p.y))
            continue;
        const auto column = std::min<std::size_t>(static_cast<std::size_t>((double(p.x) - left) / width * columns),
                                                   static_cast<std::size_t>(columns - 1));
        ColumnPicks &c = picks[column];
        if (c.first == kNone)
            c.first = c.lowest = c.highest = i;
        c.last = i;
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
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(i);
    return kept;
}

} // namespace history
