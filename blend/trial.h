#pragma once
// The rules of a trial's inputs, shared by the Ensayos de mezcla window and
// zintra-calc --blend: the target colour a search may aim at, and how a
// target is written into the window's boxes.
//
// Refusals, raised as platform::Error:
//   El L* del objetivo debe estar entre 0 y 100
//   El a* del objetivo debe estar entre -200 y 200
//   El b* del objetivo debe estar entre -200 y 200
// (a NaN or an infinity is outside every range).

#include "compare/colourdifference.h"

#include <string>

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

} // namespace blend
