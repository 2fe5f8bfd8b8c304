#include "platform/real.h"

#include "platform/error.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace platform {

namespace detail {

double storeRealPortable(long double value)
{
    if (std::isnan(value))
        throw Error(errors::kInvalidOperation);
    if (std::isinf(value))
        throw Error(errors::kOverflow);
    if (value == 0.0L)
        return 0.0;
    int exponent = 0;
    const long double mantissa = std::frexp(value, &exponent); // 0.5 <= |m| < 1
    // 40 significant bits: scale the mantissa to an integer of 40 bits and
    // round it half to even (nearbyint follows the default rounding mode).
    const long double scaled = std::nearbyint(std::ldexp(mantissa, 40));
    const long double rounded = std::ldexp(scaled, exponent - 40);
    if (std::fabs(rounded) > static_cast<long double>(kRealMax))
        throw Error(errors::kOverflow);
    if (std::fabs(rounded) < static_cast<long double>(kRealMin))
        return 0.0;
    return static_cast<double>(rounded);
}

bool roundsUpAtTie(long double value, double high, std::uint64_t keptBits)
{
    const long double low = value - high; // exact
    if (low != 0)
        return (low > 0) == (high > 0); // the magnitude lies above the tie
    return (keptBits >> 13) & 1; // on the tie: to even
}

} // namespace detail

int roundToInt32(long double value)
{
    if (std::isnan(value))
        throw Error(errors::kInvalidOperation);
    const long double rounded = std::nearbyint(value);
    if (rounded < static_cast<long double>(INT32_MIN) || rounded > static_cast<long double>(INT32_MAX))
        throw Error(errors::kInvalidOperation);
    return static_cast<int>(rounded);
}

} // namespace platform
