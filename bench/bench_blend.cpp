// Blend trials: one prediction, and the search for the proportions of a
// six-wine blend with limits (a reachable target, and one out of reach with
// the diagnosis of the limit that holds it back).
//
//   build/bench/bench_blend
//
// Goals: a prediction under 20 µs, a six-wine search under 50 ms.

#include "blend/limits.h"
#include "blend/mixture.h"
#include "blend/solver.h"
#include "tests/winespectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using testwines::wine;

// The cellar's order fixes each wine's index, and kBlend and limited() list their six values in
// that same order. With spectra false each wine loses its spectrum after conversion, so both
// prediction trials start from the same wines.
blend::Mixer sixWines(bool spectra)
{
    const spectra::Spectrum cellar[] = {
        wine("Rosado", 0.08, 0.06, 0.01, 2), wine("Tinto joven", 0.45, 0.20, 0.10, 2),
        wine("Prensa", 1.10, 0.55, 0.35, 2), wine("Reserva", 0.30, 0.40, 0.06, 2),
        wine("Syrah", 0.70, 0.15, 0.40, 2),  wine("Blanco", 0.00, 0.09, 0.00, 2),
    };
    std::vector<blend::Wine> wines;
    for (const spectra::Spectrum &s : cellar) {
        blend::Wine w = blend::wineFromSpectrum(s, 1, 2);
        if (!spectra)
            w.spectrum.reset();
        wines.push_back(w);
    }
    return blend::Mixer(std::move(wines), 2);
}

// Shares of the whole, adding up to 1. Each lies inside limited()'s range for its wine, such as
// 0.25 for the fourth, allowed 10 to 50 %.
const std::vector<double> kBlend = {0.1, 0.3, 0.1, 0.25, 0.15, 0.1};

blend::Bounds limited()
{
    std::vector<blend::WineLimits> limits
        = {{5, 40, {}}, {10, 60, {}}, {0, 30, {}}, {10, 50, {}}, {5, 40, {}}, {0, 20, {}}};
    // 150 L of 1000 L is 15 %, tighter than this wine's 30 % maximum, yet still above its 10 % in
    // kBlend.
    limits[2].availableLitres = 150; // of a 1000 L blend
    return blend::boundsFor({"a", "b", "c", "d", "e", "f"}, limits, 1000.0);
}

void predictSpectrum(benchmark::State &state)
{
    const blend::Mixer mixer = sixWines(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(mixer.predict(kBlend));
}
BENCHMARK(predictSpectrum)->Unit(benchmark::kMicrosecond);

void predictFourWavelengths(benchmark::State &state)
{
    const blend::Mixer mixer = sixWines(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(mixer.predict(kBlend));
}
BENCHMARK(predictFourWavelengths)->Unit(benchmark::kMicrosecond);

void solveReachable(benchmark::State &state)
{
    const blend::Mixer mixer = sixWines(true);
    // Taking the target from kBlend's own predicted colour guarantees that an exact match exists
    // within the limits, so dE00 should end close to 0.
    const colour::Coordenadas c = mixer.colour(kBlend);
    const blend::Bounds bounds = limited();
    double dE = 0;
    for (auto _ : state)
        dE = blend::solve(mixer, bounds, compare::Lab {c.L, c.a, c.b}).deltaE00;
    state.counters["dE00"] = dE;
}
BENCHMARK(solveReachable)->Unit(benchmark::kMillisecond);

void solveOutOfReachAndDiagnose(benchmark::State &state)
{
    const blend::Mixer mixer = sixWines(true);
    const blend::Bounds bounds = limited();
    const compare::Lab target {15, 45, 20};
    std::size_t holding = 0;
    // Each timed pass covers both steps, in this order, because the diagnosis needs the solution
    // just found.
    for (auto _ : state) {
        const blend::Solution s = blend::solve(mixer, bounds, target);
        holding = blend::holdingLimits(mixer, bounds, target, s).size();
    }
    // Set after the loop, outside the timing, from the last pass's count.
    state.counters["holding"] = double(holding);
}
BENCHMARK(solveOutOfReachAndDiagnose)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
