#include "blend/solver.h"

#include "blend/nloptmodule.h"
#include "platform/error.h"
#include "platform/module.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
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
// The lattice of the global pass has at most about this many blends.
constexpr double kLatticePoints = 3000;
// Its best blends become starts of the local search.
constexpr std::size_t kLatticeStarts = 3;
// The best points of all searches that the derivative-free pass polishes.
constexpr std::size_t kPolished = 3;

// NLopt, from its module, loaded by the first search.
const NloptFunctions &nlopt()
{
    static std::atomic<const NloptFunctions *> loaded {nullptr};
    if (const NloptFunctions *functions = loaded.load())
        return *functions;
    const auto entry = reinterpret_cast<decltype(&zintraNloptFunctions)>(
        platform::moduleFunction(platform::modulePath(QStringLiteral("zintra-nlopt")), "zintraNloptFunctions",
                                 QStringLiteral("No se pueden buscar las proporciones de la mezcla")));
    loaded = entry();
    return *loaded.load();
}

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
    Optimizer opt(nlopt().create(algorithm, n), nlopt().destroy);
    nlopt().setLowerBounds(opt.get(), search.bounds.lower.data());
    nlopt().setUpperBounds(opt.get(), search.bounds.upper.data());
    nlopt().setMinObjective(opt.get(), objective, &search);
    nlopt().addEqualityConstraint(opt.get(), sumMinusOne, nullptr, 1e-10);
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
    nlopt().setFtolAbs(opt.get(), 1e-14);
    nlopt().setXtolAbs1(opt.get(), 1e-10);
    nlopt().setMaxeval(opt.get(), 200);
    double value = HUGE_VAL;
    nlopt().optimize(opt.get(), start.data(), &value); // a failure leaves the best point so far
    Candidate candidate;
    candidate.fractions = feasible(std::move(start), search.bounds);
    candidate.deltaE00 = deltaE00To(search.mixer, search.target, candidate.fractions);
    return candidate;
}

// The global pass: ΔE00 at every blend of a lattice over the free wines
// (what the fixed ones leave, shared in k equal parts, k as fine as about
// kLatticePoints blends allow), the best few kept, best first.
std::vector<Candidate> latticeBest(Search &search)
{
    const Bounds &bounds = search.bounds;
    const std::size_t n = bounds.lower.size();
    std::vector<std::size_t> free;
    double left = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bounds.upper[i] - bounds.lower[i] > kOnBound)
            free.push_back(i);
        else
            left -= bounds.lower[i];
    }
    // k parts over f wines make C(k + f - 1, f - 1) blends.
    const auto blends = [&](int k) {
        double count = 1;
        for (std::size_t j = 1; j < free.size(); ++j)
            count = count * double(k + int(j)) / double(j);
        return count;
    };
    int k = 1;
    while (blends(k + 1) <= kLatticePoints)
        ++k;
    std::vector<Candidate> best;
    std::vector<double> x = bounds.lower;
    const std::function<void(std::size_t, int)> place = [&](std::size_t j, int parts) {
        if (j + 1 == free.size()) {
            x[free[j]] = left * parts / k;
            for (const std::size_t i : free)
                if (x[i] < bounds.lower[i] - kOnBound || x[i] > bounds.upper[i] + kOnBound)
                    return;
            Candidate c {feasible(x, bounds), 0};
            c.deltaE00 = deltaE00To(search.mixer, search.target, c.fractions);
            const auto at
                = std::upper_bound(best.begin(), best.end(), c, [](const Candidate &a, const Candidate &b) {
                      return a.deltaE00 < b.deltaE00;
                  });
            if (std::size_t(at - best.begin()) < kLatticeStarts) {
                best.insert(at, std::move(c));
                if (best.size() > kLatticeStarts)
                    best.pop_back();
            }
            return;
        }
        for (int p = 0; p <= parts; ++p) {
            x[free[j]] = left * p / k;
            place(j + 1, parts - p);
        }
    };
    place(0, k);
    return best;
}

// ΔE00 has kinks (where the hue difference passes 180°, for one) that stop
// a gradient method short: a derivative-free search polishes the best point.
Candidate polish(Search &search, Candidate best)
{
    Optimizer opt = makeOptimizer(NLOPT_LN_COBYLA, search);
    nlopt().setXtolAbs1(opt.get(), 1e-9);
    nlopt().setMaxeval(opt.get(), 400);
    std::vector<double> x = best.fractions;
    double value = HUGE_VAL;
    nlopt().optimize(opt.get(), x.data(), &value);
    Candidate polished {feasible(std::move(x), search.bounds), 0};
    polished.deltaE00 = deltaE00To(search.mixer, search.target, polished.fractions);
    return polished.deltaE00 < best.deltaE00 ? polished : best;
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
    std::vector<Candidate> found;
    found.push_back(localSearch(search, centreOf(starts)));
    for (const auto &corner : starts)
        found.push_back(localSearch(search, corner));
    for (Candidate &point : latticeBest(search)) {
        found.push_back(localSearch(search, point.fractions));
        found.push_back(std::move(point));
    }
    // The best few, each polished: near a kink the second may polish best.
    std::sort(found.begin(), found.end(),
              [](const Candidate &a, const Candidate &b) { return a.deltaE00 < b.deltaE00; });
    Candidate best = found.front();
    for (std::size_t i = 0; i < std::min(found.size(), kPolished); ++i)
        if (Candidate polished = polish(search, found[i]); polished.deltaE00 < best.deltaE00)
            best = std::move(polished);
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
        // A wine whose share the user fixed stays fixed: freeing it would
        // answer another question, and would make one wine more to search
        // than the trial itself searched (past the limit of free wines).
        if (bounds.upper[i] - bounds.lower[i] <= kOnBound)
            continue;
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
