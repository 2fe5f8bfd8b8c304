#pragma once
// The 40-bit real type of the computation: 40 significant bits and magnitudes
// from 2.938735877055719e-39 (2^-128) to 1.7014118346031449e+38 ((2 - 2^-39) * 2^126).
// Arithmetic between stores runs in long double (64-bit significand on x86);
// a store rounds to 40 bits (half to even), turns a magnitude below the range
// into 0 and raises "Floating point overflow" above it. A NaN (0/0, the root of
// a negative number) raises "Invalid floating point operation". The stored
// value is returned as a double, which holds it exactly.

namespace platform {

inline constexpr double kRealMin = 2.938735877055719e-39;
inline constexpr double kRealMax = 1.7014118346031449e+38;

double storeReal(long double value);

// R(v): v rounded to the nearest whole number, halves to the even neighbour;
// raises "Invalid floating point operation" when the result does not fit in
// a signed 32-bit integer (or v is not a number).
int roundToInt32(long double value);

} // namespace platform
