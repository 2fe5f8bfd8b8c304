#pragma once
// The rules of a trial's inputs, shared by the Ensayos de mezcla window and
// zintra-calc --blend: the target colour a search may aim at, how a target
// is written into the window's boxes, and proportions typed by hand (what
// they add up to, and the limits they break).
//
// Refusals, raised as platform::Error:
//   El L* del objetivo debe estar entre 0 y 100
//   El a* del objetivo debe estar entre -200 y 200
//   El b* del objetivo debe estar entre -200 y 200
// (a NaN or an infinity is outside every range), and
//   «W»: la proporción debe estar entre 0 y 100 %

#include "blend/limits.h"
#include "compare/colourdifference.h"

#include <optional>
#include <string>
#include <vector>

namespace blend {

// CIELAB's lightness runs from 0 (black) to 100 (white); a* and b* of any
// real object colour stay well inside ±200, so anything beyond is a typing
// slip (1e308) rather than a colour, and would leave ΔE00 undefined.
inline constexpr double kMaxTargetChroma = 200;

// Raises the refusals above for a target no colour can be.
void checkTarget(const compare::Lab &target);

// A target coordinate as a box shows it: the shortest text that reads back
// as the same number, with a decimal comma (81.8 gives "81,8", never
// "81.799999999999997"), so a wine taken as the target is still reached at
// ΔE00 0.
std::string targetFieldText(double value);

// Percentages typed with two decimals: a sum within this of 100 is 100, and
// a share within this of a limit is on it.
inline constexpr double kPercentSlack = 0.005;

// Typed percentages, one per wine of `names`, as fractions of the blend
// (Σ = 1, the rounding of two decimals shared out). Raises the proportion's
// refusal for one outside 0–100 % (or not a number); nothing when they do
// not add up to 100 %, their sum then in *sum (always set when given).
std::optional<std::vector<double>> fractionsFromPercents(const std::vector<std::string> &names,
                                                         const std::vector<double> &percents, double *sum);

// The first limit that a blend of these fractions breaks, in the wines'
// order (minimum, maximum, then the litres at hand for a total volume),
// worded as the window says it; empty when it keeps them all:
//   «W»: 40 % pasa del máximo (30 %)
//   «W»: 5 % no llega al mínimo (10 %)
//   «W»: 400 L pasan de los 300 L disponibles
std::string limitBreach(const std::vector<std::string> &names, const std::vector<WineLimits> &limits,
                        std::optional<double> totalLitres, const std::vector<double> &fractions);

} // namespace blend
