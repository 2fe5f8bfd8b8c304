/*
 * Builds a chart in steps that each lean on the one before: non-voided runs are copied and
 * converted, the baseline's indices are picked, and the first five quantities get their mean and
 * deviation. Those means give the colour that each run's ΔE00 is measured to, so ΔE00's own
 * statistics come after them. A baseline with too few runs, or with a zero or non-finite
 * deviation, is refused before any z-score is divided. The violations come out in run order, which
 * completedRules needs for its binary search.
 */
#include "history/controlchart.h"

#include "compare/colourdifference.h"
#include "history/series.h"
#include "platform/error.h"

#include <algorithm>
#include <cmath>

namespace history {

namespace {

constexpr auto kL = static_cast<std::size_t>(Quantity::L);
constexpr auto kA = static_cast<std::size_t>(Quantity::a);
constexpr auto kB = static_cast<std::size_t>(Quantity::b);
constexpr auto kH = static_cast<std::size_t>(Quantity::h);
constexpr auto kE = static_cast<std::size_t>(Quantity::dE00);

[[noreturn]] void refuse(const QString &text)
{
    throw platform::Error(text.toStdString());
}

QString shownDate(const QDateTime &instant)
{
    return instant.toString(QStringLiteral("dd/MM/yyyy"));
}

struct MeanSd
{
    double mean = 0, sd = 0;
};

// Deviations from the first value first: identical values give exactly
// mean = that value and sd = 0, whatever their count.
MeanSd meanAndSd(const std::vector<double> &values)
{
    // Needs at least two values: front() needs one and n − 1 must not be zero. controlChart checks
    // the baseline's size before it calls. For 10, 12, 14 the shift is 6 / 3 = 2, the squares add
    // up to 8, and the result is mean 12, sd 2.
    const double origin = values.front();
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (double v : values)
        sum += v - origin;
    const double shift = sum / n;
    double squares = 0;
    for (double v : values)
        squares += (v - origin - shift) * (v - origin - shift);
    return {origin + shift, std::sqrt(squares / (n - 1))};
}

} // namespace

const char *quantityName(Quantity quantity)
{
    // Indexed by the enumerator's value, so the order here must follow Quantity's.
    static constexpr const char *names[kQuantityCount] = {"L*", "a*", "b*", "C*", "h*", "dE00"};
    return names[static_cast<int>(quantity)];
}

QString quantityCaption(Quantity quantity)
{
    // Δ is not a Latin-1 character, so this caption cannot go through fromLatin1 as the others do.
    return quantity == Quantity::dE00 ? QStringLiteral("ΔE00") : QString::fromLatin1(quantityName(quantity));
}

bool ControlChart::actionRuleFired() const
{
    for (const Violation &v : violations)
        if (isActionRule(v.rule))
            return true;
    return false;
}

ControlChart controlChart(const std::vector<ColourRun> &runs, const BaselineChoice &baseline)
{
    ControlChart chart;
    for (const ColourRun &run : runs) {
        // Skipped before any index is given out, so the indices in members and in the violations
        // count kept runs, not positions in the caller's list.
        if (run.voided)
            continue;
        ControlRun r {run.instant, run.label, run.uuid, {}, {}, false, false};
        // In Quantity's order. ΔE00 starts at 0 and is filled in once the baseline's mean colour
        // is known.
        r.value = {run.L, run.a, run.b, chroma(run.a, run.b), hueAngle(run.a, run.b), 0};
        chart.runs.push_back(std::move(r));
    }

    // Which runs make the baseline.
    std::vector<std::size_t> members;
    if (baseline.byDate) {
        for (std::size_t i = 0; i < chart.runs.size(); ++i)
            if (chart.runs[i].instant >= baseline.from && chart.runs[i].instant <= baseline.to)
                members.push_back(i);
        if (members.size() < 2)
            refuse(QStringLiteral("La línea de base del %1 al %2 tiene %3; hacen falta al menos 2")
                       .arg(shownDate(baseline.from), shownDate(baseline.to),
                            members.size() == 1 ? QStringLiteral("1 medición")
                                                : QStringLiteral("%1 mediciones").arg(members.size())));
    } else {
        // Tested while still signed: a negative count cast to size_t below would become huge.
        if (baseline.runs < 2)
            refuse(QStringLiteral("La línea de base debe tener al menos 2 mediciones, no %1")
                       .arg(baseline.runs));
        if (chart.runs.size() < static_cast<std::size_t>(baseline.runs))
            refuse((chart.runs.size() == 1
                        ? QStringLiteral("Hay 1 medición válida")
                        : QStringLiteral("Hay %1 mediciones válidas").arg(chart.runs.size()))
                   + QStringLiteral(", menos que las %1 de la línea de base").arg(baseline.runs));
        for (int i = 0; i < baseline.runs; ++i)
            members.push_back(static_cast<std::size_t>(i));
    }
    chart.baselineRuns = static_cast<int>(members.size());
    for (std::size_t i : members)
        chart.runs[i].baseline = true;
    // members is ascending, so back() is the baseline's last run. With members 2, 3 and 5 of 8
    // runs, 6 and 7 are evaluated, while 4 is neither baseline nor evaluated.
    for (std::size_t i = members.back() + 1; i < chart.runs.size(); ++i)
        chart.runs[i].evaluated = true;

    // Hue angles within 180° of the baseline's first run.
    const double hueReference = chart.runs[members.front()].value[kH];
    // Statistics and z-scores must both read hue through here. With a reference of 359°, a run at
    // 1° counts as 361°, while its stored value stays 1°.
    const auto quantityValue = [&](const ControlRun &run, std::size_t q) {
        return q == kH ? hueNear(run.value[kH], hueReference) : run.value[q];
    };
    std::array<double, kQuantityCount> centre {};
    std::vector<double> values(members.size());
    // Stops short of ΔE00, the last quantity. The mean C* is the average of the runs' own chromas,
    // not the chroma of the mean colour.
    for (std::size_t q = 0; q < kE; ++q) {
        for (std::size_t k = 0; k < members.size(); ++k)
            values[k] = quantityValue(chart.runs[members[k]], q);
        const MeanSd s = meanAndSd(values);
        centre[q] = s.mean;
        chart.sd[q] = s.sd;
    }
    const compare::Lab meanColour {centre[kL], centre[kA], centre[kB]};
    for (ControlRun &run : chart.runs)
        run.value[kE]
            = compare::deltaE00(meanColour, compare::Lab {run.value[kL], run.value[kA], run.value[kB]});
    for (std::size_t k = 0; k < members.size(); ++k)
        values[k] = chart.runs[members[k]].value[kE];
    const MeanSd e = meanAndSd(values);
    centre[kE] = e.mean;
    chart.sd[kE] = e.sd;

    for (Quantity quantity : kQuantities) {
        const auto q = static_cast<std::size_t>(quantity);
        // Comes before the zero test because NaN == 0 is false and would slip past it into the
        // z-scores.
        if (!std::isfinite(centre[q]) || !std::isfinite(chart.sd[q]))
            refuse(QStringLiteral("La línea de base tiene valores de %1 que no son números")
                       .arg(quantityCaption(quantity)));
        if (chart.sd[q] == 0)
            refuse(QStringLiteral("La desviación típica de %1 en la línea de base es cero: no se pueden "
                                  "calcular las puntuaciones z")
                       .arg(quantityCaption(quantity)));
    }
    chart.mean = centre;
    // Only the published mean is wrapped: 360° becomes 0° and −2° becomes 358°. The z-scores below
    // keep using centre, which lies on the same turn as quantityValue's angles.
    chart.mean[kH] = centre[kH] - 360.0 * std::floor(centre[kH] / 360.0);

    for (ControlRun &run : chart.runs)
        for (std::size_t q = 0; q < kQuantityCount; ++q)
            run.z[q] = (quantityValue(run, q) - centre[q]) / chart.sd[q];

    // The rules, over the runs after the baseline.
    const std::size_t start = members.back() + 1;
    const std::size_t later = chart.runs.size() - start;
    // One list per evaluated run. Filling them by quantity, then rule, and joining them in run
    // order gives the order ControlChart promises without a sort. When the baseline ends at the
    // last run there are no lists.
    std::vector<std::vector<Violation>> byRun(later);
    std::vector<double> z(later);
    for (Quantity quantity : kQuantities) {
        const auto q = static_cast<std::size_t>(quantity);
        for (std::size_t k = 0; k < later; ++k)
            z[k] = chart.runs[start + k].z[q];
        for (Rule rule : kRules)
            for (const RuleHit &hit : applyRule(rule, z))
                byRun[static_cast<std::size_t>(hit.last)].push_back({static_cast<int>(start) + hit.last,
                                                                     static_cast<int>(start) + hit.first,
                                                                     quantity, rule});
    }
    for (auto &list : byRun)
        for (Violation &v : list)
            chart.violations.push_back(v);
    return chart;
}

QString completedRules(const ControlChart &chart, int run, const QString &separator)
{
    QString rules;
    // Finds the run's first violation. If it has none, this lands on a later run's violation or
    // the end, the loop does not start and the text is empty.
    const auto first = std::lower_bound(chart.violations.begin(), chart.violations.end(), run,
                                        [](const Violation &v, int r) { return v.run < r; });
    for (auto it = first; it != chart.violations.end() && it->run == run; ++it) {
        if (!rules.isEmpty())
            rules += separator;
        rules += QString::fromLatin1(quantityName(it->quantity)) + QLatin1Char(':')
            + QString::fromLatin1(ruleName(it->rule));
    }
    return rules;
}

} // namespace history
