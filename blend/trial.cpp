#include "blend/trial.h"

#include "platform/error.h"
#include "platform/numbers.h"

#include <cmath>

namespace blend {

namespace {

bool within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

void checkTarget(const compare::Lab &target)
{
    if (!within(target.L, 0, 100))
        throw platform::Error("El L* del objetivo debe estar entre 0 y 100");
    if (!within(target.a, -kMaxTargetChroma, kMaxTargetChroma))
        throw platform::Error("El a* del objetivo debe estar entre -200 y 200");
    if (!within(target.b, -kMaxTargetChroma, kMaxTargetChroma))
        throw platform::Error("El b* del objetivo debe estar entre -200 y 200");
}

std::string targetFieldText(double value)
{
    return platform::shortestWithComma(value == 0 ? 0.0 : value); // no "-0"
}

std::optional<std::vector<double>> fractionsFromPercents(const std::vector<std::string> &names,
                                                         const std::vector<double> &percents, double *sum)
{
    std::vector<double> fractions;
    double total = 0;
    for (std::size_t i = 0; i < percents.size(); ++i) {
        if (!within(percents[i], 0, 100))
            throw platform::Error("«" + names[i] + "»: la proporción debe estar entre 0 y 100 %");
        fractions.push_back(percents[i] / 100);
        total += percents[i];
    }
    if (sum)
        *sum = total;
    if (std::abs(total - 100) > kPercentSlack)
        return std::nullopt;
    for (double &f : fractions)
        f /= total / 100;
    return fractions;
}

std::string limitBreach(const std::vector<std::string> &names, const std::vector<WineLimits> &limits,
                        std::optional<double> totalLitres, const std::vector<double> &fractions)
{
    constexpr double slack = kPercentSlack / 100;
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        const WineLimits &limit = limits[i];
        const double f = fractions[i];
        const std::string wine = "«" + names[i] + "»: ";
        if (f < limit.minPercent / 100 - slack)
            return wine + percentText(f * 100) + " % no llega al mínimo (" + percentText(limit.minPercent)
                + " %)";
        if (f > limit.maxPercent / 100 + slack)
            return wine + percentText(f * 100) + " % pasa del máximo (" + percentText(limit.maxPercent)
                + " %)";
        if (totalLitres && limit.availableLitres
            && f * *totalLitres > *limit.availableLitres + slack * *totalLitres)
            return wine + percentText(f * *totalLitres) + " L pasan de los "
                + percentText(*limit.availableLitres) + " L disponibles";
    }
    return {};
}

} // namespace blend
