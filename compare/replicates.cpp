#include "compare/replicates.h"

#include "compare/colourdifference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace compare {

namespace {

constexpr std::size_t kHue = 5, kL = 3, kA = 6, kB = 7;
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// h* moved by whole turns to lie within 180° of the first row's hue.
double unwrappedHue(double hue, double first)
{
    return hue - 360.0 * std::round((hue - first) / 360.0);
}

} // namespace

ReplicateStatistics replicateStatistics(std::span<const std::array<double, 8>> rows)
{
    ReplicateStatistics result;
    result.n = static_cast<int>(rows.size());
    const double n = static_cast<double>(rows.size());
    const auto value = [&](const std::array<double, 8> &row, std::size_t column) {
        return column == kHue ? unwrappedHue(row[kHue], rows.front()[kHue]) : row[column];
    };
    for (std::size_t column = 0; column < 8; ++column) {
        ColumnStatistics &s = result.columns[column];
        if (rows.empty()) {
            s = {kUndefined, kUndefined, kUndefined};
            continue;
        }
        double sum = 0;
        for (const auto &row : rows)
            sum += value(row, column);
        double mean = sum / n;
        if (!std::isfinite(mean)) {
            // The sum overflowed (values near ±1e308): each value's share
            // of the mean is added instead, which cannot pass the largest
            // value; a NaN or infinite value stays undefined.
            mean = 0;
            bool finite = true;
            for (const auto &row : rows) {
                mean += value(row, column) / n;
                finite = finite && std::isfinite(value(row, column));
            }
            // Rounding may still pass the largest double by an ulp; the
            // mean of finite values never does.
            if (finite && std::isinf(mean))
                mean = std::copysign(std::numeric_limits<double>::max(), mean);
        }
        double squares = 0;
        for (const auto &row : rows)
            squares += (value(row, column) - mean) * (value(row, column) - mean);
        double sd = std::sqrt(squares / (n - 1));
        if (!std::isfinite(squares) && std::isfinite(mean)) {
            // The squares overflowed: the deviations are halved (exact) and
            // scaled by the largest of them, so that only a deviation that is
            // itself too large to hold becomes infinite.
            double largest = 0;
            for (const auto &row : rows)
                largest = std::max(largest, std::abs(value(row, column) / 2 - mean / 2));
            double scaled = 0;
            for (const auto &row : rows) {
                const double d = (value(row, column) / 2 - mean / 2) / largest;
                scaled += d * d;
            }
            sd = 2 * largest * std::sqrt(scaled / (n - 1));
        }
        s.mean = column == kHue ? mean - 360.0 * std::floor(mean / 360.0) : mean;
        s.sd = rows.size() > 1 ? sd : kUndefined;
        s.cv = rows.size() > 1 && s.mean != 0 ? 100.0 * s.sd / std::abs(s.mean) : kUndefined;
    }
    if (rows.empty()) {
        result.meanDeltaE00 = kUndefined;
        return result;
    }
    const Lab meanColour {result.columns[kL].mean, result.columns[kA].mean, result.columns[kB].mean};
    double sum = 0;
    for (const auto &row : rows)
        sum += deltaE00(meanColour, Lab {row[kL], row[kA], row[kB]});
    result.meanDeltaE00 = sum / n;
    return result;
}

} // namespace compare
