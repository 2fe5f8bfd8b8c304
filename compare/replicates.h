#pragma once
// Statistics of replicate measurements: for each of the eight columns X, Y,
// Z, L*, C*, h*, a*, b*, the number of rows n, the mean, the standard
// deviation with n − 1 and the coefficient of variation (100 · sd / |mean|,
// in per cent); and the mean ΔE00 of the rows to their own mean colour
// (mean L*, mean a*, mean b*).
//
// Hue angles are averaged as angles: each h* is taken within 180° of the
// first row's before the mean and the deviation, and the mean is brought
// back to 0°..360°, so that replicates at 359° and 1° average 0°, not 180°.
//
// Undefined figures are NaN: every figure with n = 0, the deviation and the
// coefficient with n = 1, the coefficient when the mean is 0. Values near
// ±1e308 do not overflow the sums: the mean and deviation of 1e308 and
// -1e308 are 0 and 1.41e308; only a figure too large for a double is
// infinite (and shown "—").
// Example: L* 50, 52 and 54 give mean 52, sd 2 and CV 3.85 %.

#include <array>
#include <span>

namespace compare {

struct ColumnStatistics
{
    double mean = 0, sd = 0, cv = 0;
};

struct ReplicateStatistics
{
    int n = 0;
    std::array<ColumnStatistics, 8> columns {}; // X, Y, Z, L*, C*, h*, a*, b*
    double meanDeltaE00 = 0;
};

ReplicateStatistics replicateStatistics(std::span<const std::array<double, 8>> rows);

} // namespace compare
