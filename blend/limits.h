#pragma once
// The limits a trial sets on each wine's share of the blend, and the bounds
// on the proportions they make.
//
// Per wine a minimum and a maximum in % of the blend (0 and 100 unless set)
// and, when a total volume V (L) is chosen, the volume at hand Dᵢ (L). Its
// fraction fᵢ must then lie in
//
//   lowerᵢ = minᵢ / 100  <=  fᵢ  <=  upperᵢ = min(maxᵢ / 100, Dᵢ / V)
//
// with Σ fᵢ = 1. Such a blend exists exactly when every lowerᵢ <= upperᵢ,
// Σ lowerᵢ <= 1 and Σ upperᵢ >= 1. Refusals, raised as platform::Error
// before anything is computed (percentages with a decimal comma):
//   «W»: el mínimo (120 %) debe estar entre 0 y 100 %
//   «W»: el máximo (-5 %) debe estar entre 0 y 100 %
//   «W»: el volumen disponible debe ser 0 L o más
//   El volumen total debe ser mayor que 0 L
//   «W»: el mínimo (60 %) pasa del máximo (40 %)
//   «W»: el mínimo (30 %) pide 300 L y solo hay 200 L
//   Los mínimos suman 120 %: ninguna mezcla llega al 100 %
//   Los máximos suman 80 %: ninguna mezcla llega al 100 %
//   Los máximos y los volúmenes disponibles suman 80 %: ninguna mezcla llega al 100 %
// Example: three wines, no limits but 200 L of the first for a 1000 L
// blend: the first may make up 0 to 20 %, the others 0 to 100 %.

#include <optional>
#include <string>
#include <vector>

namespace blend {

struct WineLimits
{
    double minPercent = 0;
    double maxPercent = 100;
    std::optional<double> availableLitres; // none: as much as needed
};

// What sets a wine's upper bound.
enum class UpperBy { Maximum, Volume };

struct Bounds
{
    std::vector<double> lower, upper; // fractions, one per wine
    std::vector<UpperBy> upperBy;
};

// The bounds for wines named `names` (for the messages), one WineLimits
// each, and the total volume when there is one (the volumes at hand count
// only then).
Bounds boundsFor(const std::vector<std::string> &names, const std::vector<WineLimits> &limits,
                 std::optional<double> totalLitres);

// A percentage as the messages write it: up to two decimals, a decimal
// comma, no trailing zeros ("12,5", "40").
std::string percentText(double percent);

} // namespace blend
