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

} // namespace blend
