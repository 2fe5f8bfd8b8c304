/*
 * Computes round axis ends, the visible points of a spectrum and a style per series. The highest
 * value found by plottedLine is the kind absorbanceTicks expects, and that function leaves the
 * choice of step to roundTicks. No state is kept between calls, so each result depends on the
 * arguments alone.
 */
#include "diagram/plotaxis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace diagram {

AxisTicks roundTicks(double low, double high, int maxIntervals)
{
    maxIntervals = std::max(maxIntervals, 1);
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        low = 0, high = 1;
    // A zero width would make the logarithm below minus infinity and the step 0; 5 to 5 therefore
    // becomes 5 to 6.
    if (high == low)
        high = low + 1;
    const double raw = (high - low) / maxIntervals;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    AxisTicks ticks;
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * power;
            // A tolerance of a millionth of a step keeps 780 / 20 from
            // rounding up to 40 intervals through a rounding error.
            const double first = std::floor(low / step + 1e-6) * step;
            const double last = std::ceil(high / step - 1e-6) * step;
            const int intervals = int(std::lround((last - first) / step));
            // Intervals are counted after both ends are rounded outward, which can add some: for 5
            // to 12 in one interval, steps 5 and 10 each still need two, and 20 gives 0 to 20.
            if (intervals <= maxIntervals) {
                ticks.first = first;
                ticks.last = last;
                ticks.step = step;
                ticks.intervals = std::max(intervals, 1);
                // The small addition keeps an exact power of ten from gaining a decimal through
                // rounding: 0.2 gives 1, 0.01 gives 2.
                ticks.decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
                return ticks;
            }
        }
        power *= 10;
    }
}

PlottedLine plottedLine(const std::vector<double> &wavelengths, const std::vector<double> &absorbances,
                        double first, double last)
{
    constexpr double kRunOn = 10; // nm drawn beyond each end
    PlottedLine line;
    for (std::size_t k = 0; k < wavelengths.size() && k < absorbances.size(); ++k) {
        const double nm = wavelengths[k];
        if (nm < first - kRunOn || nm > last + kRunOn)
            continue;
        const double a = std::min(absorbances[k], kAbsorbanceCeiling);
        line.points.append({nm, a});
        // Run-on points are drawn but do not stretch the axis: with 380 to 780, a peak at 375
        // leaves the highest value alone.
        if (nm >= first && nm <= last)
            line.highest = std::max(line.highest, a);
    }
    return line;
}

AxisTicks absorbanceTicks(double highest)
{
    return roundTicks(0, std::max(highest, 0.1), 10);
}

SeriesStyle seriesStyle(int index)
{
    // Tableau's ten: distinct in hue and lightness, and readable on white.
    static constexpr std::array<QRgb, 10> kPalette = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                                      0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};
    static constexpr std::array<Qt::PenStyle, 5> kLines
        = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    index = std::max(index, 0);
    const auto colours = int(kPalette.size());
    // Index 23 takes colour 3 with the dotted line; index 50 is back at the first colour, solid.
    return {QColor(kPalette[std::size_t(index % colours)]),
            kLines[std::size_t((index / colours) % int(kLines.size()))]};
}

QString legendRest(int selected)
{
    const int rest = selected - kLegendEntries;
    return rest > 0 ? QStringLiteral("y %1 más").arg(rest) : QString();
}

} // namespace diagram
