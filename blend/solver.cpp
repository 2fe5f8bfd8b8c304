#include "blend/solver.h"

#include "platform/error.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>

namespace blend {

namespace {

// The free wines a search takes: with six, the corners of the feasible set
// stay under 200 and a search under the 50 ms a trial may take.
constexpr std::size_t kMaxFreeWines = 6;
// Below this a bound counts as met and two fractions as the same.
constexpr double kOnBound = 1e-7;
// A freed bound "holds the blend back" when ΔE00 drops by more than this.
constexpr double kWorthFreeing = 0.01;
// ISRES's fixed seed: the same trial always gives the same blend.
constexpr unsigned long kSeed = 20261218;

using Optimizer = std::unique_ptr<std::remove_pointer_t<nlopt_opt>, decltype(&nlopt_destroy)>;

struct Search
{
    const Mixer &mixer;
    const Bounds &bounds;
    const compare::Lab &target;
    std::vector<double> point; // scratch, so that an evaluation does not allocate

    // ΔE00² at x brought inside the bounds (the optimisers may step a hair
    // outside, and an opaque wine at a negative share would be NaN).
    double value(const double *x)
    {
        for (std::size_t i = 0; i < point.size(); ++i)
            point[i] = std::clamp(x[i], bounds.lower[i], bounds.upper[i]);
        const colour::Coordenadas c = mixer.colour(point);
        const double d = compare::deltaE00(target, compare::Lab {c.L, c.a, c.b});
        return std::isfinite(d) ? d * d : HUGE_VAL;
    }
};

double objective(unsigned n, const double *x, double *gradient, void *data)
{
    Search &search = *static_cast<Search *>(data);
    if (gradient) {
        // Central differences, each step kept inside the wine's bounds.
        std::vector<double> probe(x, x + n);
        for (unsigned i = 0; i < n; ++i) {
            constexpr double kStep = 1e-6;
            const double up = std::min(x[i] + kStep, search.bounds.upper[i]);
            const double down = std::max(x[i] - kStep, search.bounds.lower[i]);
            if (up <= down) {
                gradient[i] = 0;
                continue;
            }
            probe[i] = up;
            const double above = search.value(probe.data());
            probe[i] = down;
            const double below = search.value(probe.data());
            probe[i] = x[i];
            gradient[i] = (above - below) / (up - down);
        }
    }
    return search.value(x);
}

double sumMinusOne(unsigned n, const double *x, double *gradient, void *)
{
    if (gradient)
        std::fill(gradient, gradient + n, 1.0);
    return std::accumulate(x, x + n, 0.0) - 1.0;
}

Optimizer makeOptimizer(nlopt_algorithm algorithm, Search &search)
{
    const unsigned n = unsigned(search.point.size());
    Optimizer opt(nlopt_create(algorithm, n), &nlopt_destroy);
    nlopt_set_lower_bounds(opt.get(), search.bounds.lower.data());
    nlopt_set_upper_bounds(opt.get(), search.bounds.upper.data());
    nlopt_set_min_objective(opt.get(), objective, &search);
    nlopt_add_equality_constraint(opt.get(), sumMinusOne, nullptr, 1e-10);
    return opt;
}

// x inside the bounds with Σ = 1 exactly: clamped, then what is missing
// (or over) shared among the wines with room, in proportion to their room.
std::vector<double> feasible(std::vector<double> x, const Bounds &bounds)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::clamp(x[i], bounds.lower[i], bounds.upper[i]);
    for (int pass = 0; pass < 3; ++pass) {
        const double missing = 1.0 - std::accumulate(x.begin(), x.end(), 0.0);
        if (missing == 0)
            break;
        double room = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            room += missing > 0 ? bounds.upper[i] - x[i] : x[i] - bounds.lower[i];
        if (room <= 0)
            break;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double share = (missing > 0 ? bounds.upper[i] - x[i] : x[i] - bounds.lower[i]) / room;
            x[i] = std::clamp(x[i] + missing * share, bounds.lower[i], bounds.upper[i]);
        }
    }
    return x;
}

// The corners of {lower <= f <= upper, Σ f = 1}: all fractions but one on a
// bound, that one what the sum leaves, when it lies within its own bounds.
// Only the free wines (lower < upper) branch; a fixed wine is its bound.
std::vector<std::vector<double>> corners(const Bounds &bounds)
{
    const std::size_t n = bounds.lower.size();
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < n; ++i)
        if (bounds.upper[i] - bounds.lower[i] > kOnBound)
            free.push_back(i);
    if (free.empty())
        return {bounds.lower};
    std::set<std::vector<double>> found;
    for (const std::size_t last : free) {
        const std::size_t others = free.size() - 1;
        for (unsigned mask = 0; mask < (1u << others); ++mask) {
            std::vector<double> x = bounds.lower;
            unsigned bit = 0;
            for (const std::size_t i : free)
                if (i != last && ((mask >> bit++) & 1u))
                    x[i] = bounds.upper[i];
            x[last] = 0;
            const double f = 1.0 - std::accumulate(x.begin(), x.end(), 0.0);
            if (f < bounds.lower[last] - kOnBound || f > bounds.upper[last] + kOnBound)
                continue;
            x[last] = std::clamp(f, bounds.lower[last], bounds.upper[last]);
            // Rounded so that one corner reached from two sides is listed once.
            for (double &v : x)
                v = std::round(v * 1e9) / 1e9;
            found.insert(x);
        }
    }
    return {found.begin(), found.end()};
}

std::vector<double> centreOf(const std::vector<std::vector<double>> &points)
{
    std::vector<double> centre(points.front().size(), 0.0);
    for (const auto &p : points)
        for (std::size_t i = 0; i < p.size(); ++i)
            centre[i] += p[i] / double(points.size());
    return centre;
}

struct Candidate
{
    std::vector<double> fractions;
    double deltaE00 = HUGE_VAL;
};

Candidate localSearch(Search &search, std::vector<double> start)
{
    Optimizer opt = makeOptimizer(NLOPT_LD_SLSQP, search);
    nlopt_set_ftol_abs(opt.get(), 1e-14);
    nlopt_set_xtol_abs1(opt.get(), 1e-10);
    nlopt_set_maxeval(opt.get(), 200);
    double value = HUGE_VAL;
    nlopt_optimize(opt.get(), start.data(), &value); // a failure leaves the best point so far
    Candidate candidate;
    candidate.fractions = feasible(std::move(start), search.bounds);
    candidate.deltaE00 = deltaE00To(search.mixer, search.target, candidate.fractions);
    return candidate;
}

std::vector<double> globalSearch(Search &search, std::vector<double> start)
{
    Optimizer opt = makeOptimizer(NLOPT_GN_ISRES, search);
    nlopt_srand(kSeed);
    nlopt_set_maxeval(opt.get(), 2000);
    double value = HUGE_VAL;
    nlopt_optimize(opt.get(), start.data(), &value);
    return start;
}

Solution solutionAt(const Mixer &mixer, const compare::Lab &target, std::vector<double> fractions)
{
    Solution solution;
    solution.prediction = mixer.predict(fractions);
    const colour::Coordenadas &c = solution.prediction.colour;
    solution.deltaE00 = compare::deltaE00(target, compare::Lab {c.L, c.a, c.b});
    solution.fractions = std::move(fractions);
    return solution;
}

} // namespace

double deltaE00To(const Mixer &mixer, const compare::Lab &target, const std::vector<double> &fractions)
{
    const colour::Coordenadas c = mixer.colour(fractions);
    const double d = compare::deltaE00(target, compare::Lab {c.L, c.a, c.b});
    return std::isfinite(d) ? d : HUGE_VAL;
}

Solution solve(const Mixer &mixer, const Bounds &bounds, const compare::Lab &target)
{
    const std::size_t n = mixer.wines().size();
    std::size_t freeWines = 0;
    for (std::size_t i = 0; i < n; ++i)
        freeWines += bounds.upper[i] - bounds.lower[i] > kOnBound ? 1 : 0;
    if (freeWines > kMaxFreeWines)
        throw platform::Error("Demasiados vinos con proporción libre: " + std::to_string(freeWines)
                              + " (el máximo es " + std::to_string(kMaxFreeWines) + ")");
    const std::vector<std::vector<double>> starts = corners(bounds);
    if (starts.empty())
        throw platform::Error("Ninguna mezcla cumple los límites");
    if (freeWines <= 1 || starts.size() == 1)
        return solutionAt(mixer, target, feasible(starts.front(), bounds));

    Search search {mixer, bounds, target, std::vector<double>(n)};
    Candidate best;
    const auto consider = [&](std::vector<double> start) {
        Candidate found = localSearch(search, std::move(start));
        if (found.deltaE00 < best.deltaE00)
            best = std::move(found);
    };
    const std::vector<double> centre = centreOf(starts);
    consider(centre);
    for (const auto &corner : starts)
        consider(corner);
    consider(globalSearch(search, centre));
    return solutionAt(mixer, target, std::move(best.fractions));
}

std::vector<HoldingLimit> holdingLimits(const Mixer &mixer, const Bounds &bounds, const compare::Lab &target,
                                        const Solution &best)
{
    std::vector<HoldingLimit> holding;
    const auto tryFreed = [&](std::size_t wine, HoldingLimit::Kind kind, Bounds freed) {
        const Solution without = solve(mixer, freed, target);
        if (best.deltaE00 - without.deltaE00 > kWorthFreeing)
            holding.push_back({wine, kind, without.deltaE00});
    };
    for (std::size_t i = 0; i < best.fractions.size(); ++i) {
        const double f = best.fractions[i];
        if (bounds.lower[i] > 0 && f <= bounds.lower[i] + kOnBound) {
            Bounds freed = bounds;
            freed.lower[i] = 0;
            tryFreed(i, HoldingLimit::Kind::Minimum, std::move(freed));
        }
        if (bounds.upper[i] < 1 && f >= bounds.upper[i] - kOnBound) {
            Bounds freed = bounds;
            freed.upper[i] = 1;
            tryFreed(i,
                     bounds.upperBy[i] == UpperBy::Volume ? HoldingLimit::Kind::Volume
                                                          : HoldingLimit::Kind::Maximum,
                     std::move(freed));
        }
    }
    std::sort(holding.begin(), holding.end(), [](const HoldingLimit &a, const HoldingLimit &b) {
        return a.deltaE00Without < b.deltaE00Without;
    });
    return holding;
}

std::string holdingLimitText(const HoldingLimit &limit, const Mixer &mixer, const Bounds &bounds)
{
    const std::string wine = "«" + mixer.wines()[limit.wine].name + "»";
    switch (limit.kind) {
    case HoldingLimit::Kind::Minimum:
        return "el mínimo de " + wine + " (" + percentText(bounds.lower[limit.wine] * 100) + " %)";
    case HoldingLimit::Kind::Maximum:
        return "el máximo de " + wine + " (" + percentText(bounds.upper[limit.wine] * 100) + " %)";
    case HoldingLimit::Kind::Volume:
        break;
    }
    return "el volumen disponible de " + wine + " (" + percentText(bounds.upper[limit.wine] * 100) + " %)";
}

std::string shortfallText(const Solution &best, const std::vector<HoldingLimit> &holding, const Mixer &mixer,
                          const Bounds &bounds)
{
    const auto dE = [](double value) { return colour::numberText(value, 2, ','); };
    if (holding.empty())
        return "Ninguna mezcla de estos vinos llega al objetivo: la mejor queda a ΔE00 " + dE(best.deltaE00)
            + " y ningún límite la frena";
    const HoldingLimit &first = holding.front();
    return "Ninguna mezcla llega al objetivo: la mejor queda a ΔE00 " + dE(best.deltaE00) + "; la frena "
        + holdingLimitText(first, mixer, bounds) + ": sin él quedaría a ΔE00 " + dE(first.deltaE00Without);
}

} // namespace blend
