#include "history/series.h"

#include "compare/colourdifference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace history {

double chroma(double a, double b)
{
    return std::hypot(a, b);
}

double hueAngle(double a, double b)
{
    double h = std::atan2(b, a) * (180.0 / std::numbers::pi);
    if (h < 0)
        h += 360.0;
    return h >= 360.0 ? 0.0 : h + 0.0; // -tiny + 360 rounds to 360; -0 (b* = -0) becomes 0
}

double hueNear(double hue, double reference)
{
    return hue - 360.0 * std::round((hue - reference) / 360.0);
}

std::vector<SeriesPoint> wineSeries(const std::vector<ColourRun> &runs)
{
    std::vector<SeriesPoint> points;
    points.reserve(runs.size());
    for (const ColourRun &run : runs) {
        if (run.voided)
            continue;
        points.push_back({run.instant, run.label, run.uuid, run.L, run.a, run.b, chroma(run.a, run.b),
                          hueAngle(run.a, run.b), 0});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const SeriesPoint &x, const SeriesPoint &y) { return x.instant < y.instant; });
    if (!points.empty()) {
        const compare::Lab first {points.front().L, points.front().a, points.front().b};
        for (SeriesPoint &p : points)
            p.dE00 = compare::deltaE00(first, compare::Lab {p.L, p.a, p.b});
    }
    return points;
}

bool hasColour(const std::vector<ColourRun> &runs)
{
    return std::any_of(runs.begin(), runs.end(), [](const ColourRun &run) { return !run.voided; });
}

} // namespace history
