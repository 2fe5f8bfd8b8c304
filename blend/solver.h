#pragma once
// Sources: CIEDE2000 (CIE 142-2001; compare/colourdifference.h); D. Kraft,
// "A software package for sequential quadratic programming", DFVLR-FB 88-28
// (1988), the SLSQP method as NLopt implements it; M. J. D. Powell, "A direct
// search optimization method that models the objective and constraint
// functions by linear interpolation" (1994), NLopt's COBYLA.
//
// The blend that comes closest to a target colour:
//
//   minimise ΔE00(target, blend(f))  over f,  Σ fᵢ = 1,  lowerᵢ <= fᵢ <= upperᵢ
//
// (blend/mixture.h for blend(f), blend/limits.h for the bounds). ΔE00 is
// not convex in f and has kinks (where the hue difference passes 180°), so
// one local search may stop in the wrong valley or at a kink. The search
// therefore
//   1. lists the corners of the feasible set (the box cut by Σ fᵢ = 1: every
//      point with all but one fraction on a bound) and their centre, and
//      runs SLSQP from each;
//   2. evaluates every blend of a lattice over the feasible set (about 3,000
//      blends: steps of 1/75 for 3 wines, 1/9 for 6) and runs SLSQP from the
//      best three;
//   3. polishes the three best points found with COBYLA, a derivative-free
//      method that is not stopped by the kinks,
// and keeps the best result; everything is deterministic, so a trial always
// gives the same answer. SLSQP minimises ΔE00², smooth where ΔE00 = 0 is
// reached (ΔE00 itself has a cusp there), with central differences for the
// gradient, steps kept inside the bounds. The tests check the answer
// against every blend of a fine grid over the feasible set.
//
// A blend that cannot reach the target is held back by the bounds at which
// it stops: holdingLimits() frees each such bound alone and solves again,
// and names those whose freeing brings the blend closer. A wine fixed at
// one share (its minimum at its maximum) is never freed.

#include "blend/limits.h"
#include "blend/mixture.h"
#include "compare/colourdifference.h"

#include <string>
#include <vector>

namespace blend {

struct Solution
{
    std::vector<double> fractions; // one per wine, Σ = 1, within the bounds
    Prediction prediction;
    double deltaE00 = 0; // to the target
};

// ΔE00 from the target to the colour of these fractions.
double deltaE00To(const Mixer &mixer, const compare::Lab &target, const std::vector<double> &fractions);

// The best blend within the bounds (from blend::boundsFor, so a feasible
// one exists). One wine, or bounds that leave one choice, need no search.
// The search's NLopt is a module (nloptmodule.h) that the first search
// loads; without it, platform::Error("No se pueden buscar las proporciones
// de la mezcla: falta el módulo <path>") or "...: el módulo <path> no se
// puede cargar (<reason>)".
Solution solve(const Mixer &mixer, const Bounds &bounds, const compare::Lab &target);

// A bound the best blend stops at, and how close the blend comes without it.
struct HoldingLimit
{
    std::size_t wine = 0;
    enum class Kind { Minimum, Maximum, Volume } kind = Kind::Minimum;
    double deltaE00Without = 0;
};

// The bounds that hold `best` back, the one that holds most first; none when
// no single bound does (the wines themselves cannot reach the target).
// Freeing a bound gains something when ΔE00 drops by more than 0.01.
std::vector<HoldingLimit> holdingLimits(const Mixer &mixer, const Bounds &bounds, const compare::Lab &target,
                                        const Solution &best);

// "el máximo de «Garnacha» (40 %)", "el mínimo de «Tempranillo» (30 %)",
// "el volumen disponible de «Syrah» (20 %)": `bounds` gives the percentage.
std::string holdingLimitText(const HoldingLimit &limit, const Mixer &mixer, const Bounds &bounds);

// What the trial says when the best blend misses the target: how close it
// comes and what holds it back (the first of `holding`, with how close the
// blend would come without it), decimals with a comma:
//   "Ninguna mezcla llega al objetivo: la mejor queda a ΔE00 2,35; la frena
//    el máximo de «Prensa» (30 %): sin él quedaría a ΔE00 0,80"
//   "Ninguna mezcla de estos vinos llega al objetivo: la mejor queda a
//    ΔE00 2,35 y ningún límite la frena"
std::string shortfallText(const Solution &best, const std::vector<HoldingLimit> &holding, const Mixer &mixer,
                          const Bounds &bounds);

} // namespace blend
