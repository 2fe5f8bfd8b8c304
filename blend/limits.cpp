/*
 * Turns the limits typed for each wine into lower and upper fractions of the blend, or stops with
 * a message at the first conflict found. boundsFor checks the wines one by one and then the two
 * sums, since the sums settle whether a blend exists only once every lower bound is at or under
 * its upper one. percentText writes the figures of the messages, litres included. Nothing is kept
 * between calls.
 */
#include "blend/limits.h"

#include "platform/error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace blend {

namespace {

// Σ of the bounds compared with 1 within the rounding of percentages typed
// with two decimals, so that 33,33 + 33,33 + 33,34 counts as 100 %.
constexpr double kSumSlack = 1e-9;

std::string quoted(const std::string &name)
{
    return "«" + name + "»";
}

void checkPercent(const std::string &name, const char *which, double percent)
{
    // NaN compares false with both 0 and 100, so without isfinite it would pass as a valid
    // percentage.
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        throw platform::Error(quoted(name) + ": el " + which + " (" + percentText(percent)
                              + " %) debe estar entre 0 y 100 %");
}

} // namespace

std::string percentText(double percent)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", percent);
    std::string out = text;
    // "inf" has no point and skips the trimming. Otherwise the zeros stop at the point at the
    // latest, so "100.00" becomes "100" and not "1".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    std::replace(out.begin(), out.end(), '.', ',');
    // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0"; it is shown without
    // the sign.
    return out == "-0" ? "0" : out;
}

Bounds boundsFor(const std::vector<std::string> &names, const std::vector<WineLimits> &limits,
                 std::optional<double> totalLitres)
{
    // A total above 0 also keeps the division by it below defined.
    if (totalLitres && !(std::isfinite(*totalLitres) && *totalLitres > 0))
        throw platform::Error("El volumen total debe ser mayor que 0 L");
    Bounds bounds;
    bool volumeBinds = false;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const WineLimits &limit = limits[i];
        // `names` is indexed unchecked, so it must have at least as many entries as `limits`.
        const std::string &name = names[i];
        checkPercent(name, "mínimo", limit.minPercent);
        checkPercent(name, "máximo", limit.maxPercent);
        if (limit.availableLitres && !(std::isfinite(*limit.availableLitres) && *limit.availableLitres >= 0))
            throw platform::Error(quoted(name) + ": el volumen disponible debe ser 0 L o más");
        if (limit.minPercent > limit.maxPercent)
            throw platform::Error(quoted(name) + ": el mínimo (" + percentText(limit.minPercent)
                                  + " %) pasa del máximo (" + percentText(limit.maxPercent) + " %)");
        double upper = limit.maxPercent / 100;
        UpperBy by = UpperBy::Maximum;
        if (totalLitres && limit.availableLitres) {
            const double byVolume = *limit.availableLitres / *totalLitres;
            const double needed = limit.minPercent / 100 * *totalLitres;
            // The slack here is relative to the litres at hand, so a minimum that needs exactly
            // all of them is not refused for rounding.
            if (needed > *limit.availableLitres * (1 + kSumSlack))
                throw platform::Error(quoted(name) + ": el mínimo (" + percentText(limit.minPercent)
                                      + " %) pide " + percentText(needed) + " L y solo hay "
                                      + percentText(*limit.availableLitres) + " L");
            // On a tie the bound stays the maximum's. With 200 L for a 1000 L blend and a maximum
            // of 40 %, 0.2 < 0.4 and the volume sets it.
            if (byVolume < upper) {
                upper = byVolume;
                by = UpperBy::Volume;
                volumeBinds = true;
            }
        }
        bounds.lower.push_back(limit.minPercent / 100);
        // The slack above can let the volume's share fall a hair under the minimum; raising it
        // keeps lower <= upper, which std::clamp requires of its limits.
        bounds.upper.push_back(std::max(upper, limit.minPercent / 100));
        bounds.upperBy.push_back(by);
    }
    const double lowerSum = std::accumulate(bounds.lower.begin(), bounds.lower.end(), 0.0);
    const double upperSum = std::accumulate(bounds.upper.begin(), bounds.upper.end(), 0.0);
    if (lowerSum > 1 + kSumSlack)
        throw platform::Error("Los mínimos suman " + percentText(lowerSum * 100)
                              + " %: ninguna mezcla llega al 100 %");
    // An empty list of wines ends here too, its sum being 0.
    if (upperSum < 1 - kSumSlack)
        throw platform::Error(
            std::string(volumeBinds ? "Los máximos y los volúmenes disponibles suman " : "Los máximos suman ")
            + percentText(upperSum * 100) + " %: ninguna mezcla llega al 100 %");
    return bounds;
}

} // namespace blend
