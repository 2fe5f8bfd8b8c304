#pragma once
// The 40-bit real type of the computation: 40 significant bits and magnitudes
// from 2.938735877055719e-39 (2^-128) to 1.7014118346031449e+38 ((2 - 2^-39) * 2^126).
// Arithmetic between stores runs in long double (64-bit significand on x86);
// a store rounds to 40 bits (half to even), turns a magnitude below the range
// into 0 and raises "Floating point overflow" above it. A NaN (0/0, the root of
// a negative number) raises "Invalid floating point operation". The stored
// value is returned as a double, which holds it exactly.

#include <bit>
#include <cstdint>
#include <limits>

namespace platform {

inline constexpr double kRealMin = 2.938735877055719e-39;
inline constexpr double kRealMax = 1.7014118346031449e+38;

namespace detail {
// The store by frexp/nearbyint/ldexp, for any value: exact but slow (over
// 100 ns); storeReal leaves it the zeros' neighbourhood, the ends of the
// range and the non-finite values.
double storeRealPortable(long double value);

// At an exact tie of the double's 53 bits, whether the long double value
// lies above the tie (round up), below it (round down) or on it (to even).
bool roundsUpAtTie(long double value, double high, std::uint64_t keptBits);

static_assert(std::numeric_limits<double>::is_iec559, "the store builds on IEEE doubles");

inline constexpr unsigned kDoubleBias = 1023;
} // namespace detail

// Rounds through the double nearest the value: its 13 lowest bits are the
// ones a store drops, and only where they are exactly half of the last kept
// bit can the double's own rounding have hidden which side the value lies on.
inline double storeReal(long double value)
{
    const double high = static_cast<double>(value);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(high);
    const unsigned biased = unsigned(bits >> 52) & 0x7FF;
    // 2^-127 <= |value| < 2^126: neither end of the range can be reached.
    if (biased < detail::kDoubleBias - 127 || biased > detail::kDoubleBias + 125) {
        if ((bits << 1) == 0 && value == 0)
            return 0.0;
        return detail::storeRealPortable(value);
    }
    const std::uint64_t dropped = bits & 0x1FFF;
    bits -= dropped;
    if (dropped > 0x1000 || (dropped == 0x1000 && detail::roundsUpAtTie(value, high, bits)))
        bits += 0x2000; // a carry into the exponent is the right result too
    return std::bit_cast<double>(bits);
}

// True when every number within a relative distance of 2^-48 of `value`
// stores to the same 40-bit real as `value` does, and that real lies well
// inside the range (2^-120 to 2^120). A result known to within 2^-50 can
// then be stored through a fast approximation of it.
inline bool clearOfRoundingTie(long double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
    const unsigned biased = unsigned(bits >> 52) & 0x7FF;
    if (biased < detail::kDoubleBias - 120 || biased > detail::kDoubleBias + 120)
        return false;
    // 2^-48 of the value is under 32 units of the double's last bit, plus
    // half a unit for the double's own rounding.
    const auto dropped = std::int64_t(bits & 0x1FFF);
    const std::int64_t distance = dropped > 0x1000 ? dropped - 0x1000 : 0x1000 - dropped;
    return distance > 33;
}

// R(v): v rounded to the nearest whole number, halves to the even neighbour;
// raises "Invalid floating point operation" when the result does not fit in
// a signed 32-bit integer (or v is not a number).
int roundToInt32(long double value);

} // namespace platform
