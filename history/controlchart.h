#pragma once
// The control chart of a control (reference) wine: a baseline of runs sets
// the mean and the standard deviation (n − 1) of each quantity, and every
// later run gets its z-score, (value − mean) / sd, and the Westgard rules
// it completes (westgard.h).
//
// The quantities: L*, a*, b*, C*, h* and ΔE00 to the baseline's mean
// colour (mean L*, mean a*, mean b*). For h*, every angle is first taken
// within 180° of the baseline's first run (hueNear), so that a red wine
// wandering between 359° and 1° moves by 2°; the mean is then brought back
// to 0°..360°. For ΔE00 the baseline's values are each baseline run's ΔE00
// to the baseline's mean colour, and a later run's value is its ΔE00 to the
// same colour.
//
// The runs are taken in the order the history recorded them; voided runs
// ("Anulada") are left out everywhere. The baseline is either the first N
// runs (N = 20 unless chosen) or the runs measured within a date range; the
// rules then run over the runs recorded after the baseline's last run
// (with a date range, runs recorded before the range are charted with their
// z-scores but no rule looks at them).
//
// Refused, with platform::Error (Spanish), never a division by zero:
//   "La línea de base debe tener al menos 2 mediciones, no <N>"
//   "Hay <k> mediciones válidas, menos que las <N> de la línea de base"
//    ("Hay 1 medición válida, …")
//   "La línea de base del <d1> al <d2> tiene <k> mediciones; hacen falta al
//    menos 2" ("… tiene 1 medición; …"), dates as dd/MM/yyyy
//   "La desviación típica de <q> en la línea de base es cero: no se pueden
//    calcular las puntuaciones z"
//   "La línea de base tiene valores de <q> que no son números"
// Identical baseline runs give a deviation of exactly zero (the deviations
// are taken from the first run, so no rounding of the mean leaves a
// residue), and are refused.

#include "history/colourrun.h"
#include "history/westgard.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <vector>

namespace history {

enum class Quantity { L, a, b, C, h, dE00 };
inline constexpr int kQuantityCount = 6;
inline constexpr std::array<Quantity, kQuantityCount> kQuantities {Quantity::L, Quantity::a, Quantity::b,
                                                                   Quantity::C, Quantity::h, Quantity::dE00};

// As the command line writes it: "L*", "a*", "b*", "C*", "h*", "dE00".
const char *quantityName(Quantity quantity);
// As the windows show it: "L*", "a*", "b*", "C*", "h*", "ΔE00".
QString quantityCaption(Quantity quantity);

inline constexpr int kDefaultBaselineRuns = 20;

struct BaselineChoice
{
    int runs = kDefaultBaselineRuns; // the first N runs ...
    bool byDate = false; // ... or, when set, the runs measured from `from` to `to`, both included
    QDateTime from, to;
};

struct ControlRun
{
    QDateTime instant;
    QString label;
    QString uuid;
    std::array<double, kQuantityCount> value {}; // h* as measured, 0..360
    std::array<double, kQuantityCount> z {};
    bool baseline = false;
    bool evaluated = false; // after the baseline: the rules look at it
};

struct Violation
{
    int run = 0; // the run that completes it (an index into runs)
    int firstRun = 0; // the first of the runs that make it
    Quantity quantity = Quantity::L;
    Rule rule = Rule::OneTwoS;
};

struct ControlChart
{
    std::array<double, kQuantityCount> mean {}; // h* in 0..360
    std::array<double, kQuantityCount> sd {};
    int baselineRuns = 0;
    std::vector<ControlRun> runs; // every non-voided run, in recording order
    // Ordered by run, then quantity, then rule (kRules' order).
    std::vector<Violation> violations;

    // Where a run's value sits on its chart: the mean plus z standard
    // deviations, so that h* stays continuous around its centre line.
    double charted(const ControlRun &run, Quantity q) const
    {
        const auto i = static_cast<std::size_t>(q);
        return mean[i] + run.z[i] * sd[i];
    }
    bool actionRuleFired() const;
};

ControlChart controlChart(const std::vector<ColourRun> &runs, const BaselineChoice &baseline = {});

// "L*:1-2s,L*:1-3s,b*:2-2s": the rules run `run` completes, in the chart's
// order, written as the command line writes them. Here rather than beside
// the charts' layout, which draws with Qt Gui's colours, so that zintra-calc
// does not load Qt Gui for it.
QString completedRules(const ControlChart &chart, int run, const QString &separator = QStringLiteral(","));

} // namespace history
