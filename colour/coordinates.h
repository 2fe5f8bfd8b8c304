#pragma once
// The colour coordinates of one wine sample, for illuminant D65 and the 10°
// observer, from its absorbances at 450, 520, 570 and 630 nm.
//
// The quick method, as computed (every named quantity stored as it comes):
//
//   T(λ) = exp(((-A(λ) · ln 10) / e) · espesorRef)        A at e mm, referred to espesorRef mm
//        = 10^(-A(λ) · espesorRef / e)
//
//   X =  19.717 T450 +  1.884 T520 + 42.539 T570 + 32.474 T630 - 1.841
//   Y =   7.95  T450 + 34.764 T520 + 42.736 T570 + 15.759 T630 - 1.18
//   Z = 103.518 T450 +  4.19  T520 +  0.251 T570 -  1.831 T630 + 0.818
//       (summed in this order: ((450 + 520) + 570) + 630, then the constant)
//
//   white: Xn = 94.825, Yn = 100, Zn = 107.381
//   x = X · 0.010545742156604271026   (1/Xn)
//   y = Y · 0.01                      (1/Yn)
//   z = Z · 0.009312634451159888621   (1/Zn)
//
//   f(t) = t^(1/3)               t > 0.008856   (as exp(ln t · 0.33333333333333333334))
//        = 7.787 t + 0.1379      otherwise
//
//   L* = 116 (f(y) - 0.1379)
//   a* = 500 (f(x) - f(y))
//   b* = 200 (f(y) - f(z))
//   C* = sqrt(a*² + b*²)
//   h* = arctan(b*/a*) · 360 · 0.15915494309189533577   (degrees; 1/(2π) stored)
//        + 180 when b* < 0 and a* <= 0, or b* >= 0 and a* < 0
//        + 360 when b* < 0 and a* > 0
//        = 90 (+ the same turn) when a* = 0
//
// The X, Y, Z coefficients are a published fit of the full 380–780 nm
// tristimulus method (D65, 10° observer) to the transmittances at these four
// wavelengths. Its white is the fit's own: Xn = 94.825 and Zn = 107.381
// differ on purpose from the D65/10° white of the CIE tables (94.811, 100,
// 107.304). The coefficients and the white belong together, so the white
// must not be "corrected": doing so would shift every a* and b* the program
// has ever reported. Likewise 0.1379 stands for 16/116 in L* as well as in
// f's linear branch (y = 1 gives an L* slightly above 100).

#include <array>
#include <cstdint>

namespace colour {

// X, Y, Z, L*, C*, h*, a*, b*: the order of the results table's columns 2 to 9.
struct Coordenadas
{
    double X = 0, Y = 0, Z = 0, L = 0, C = 0, h = 0, a = 0, b = 0;
};

// The eight values in the order of the table's columns 2 to 9; every writer
// of cells goes through here, so the order is written once.
inline std::array<double, 8> enOrdenDeColumnas(const Coordenadas &c)
{
    return {c.X, c.Y, c.Z, c.L, c.C, c.h, c.a, c.b};
}

// Absorbances are dimensionless; e (the cuvette's path) and espesorRef (the
// path the coordinates are referred to: 2 for red and rosé wines, 10 for
// white wines and brandies) are whole millimetres. Every named quantity (the
// absorbances, the transmittances, X, Y, Z, the white-point ratios, the
// values of f, L*, a*, b*, C*, h*) is stored in the 40-bit real type of
// platform/real.h as it is computed; a magnitude below its range becomes 0
// (very large absorbances give transmittances of 0). No range checks and
// nothing clamped: dark samples give negative X, Y or L*, a negative path
// transmittances above 1. Raises platform::Error:
//   "Floating point division by zero"   e = 0 and A450 not 0;
//   "Invalid floating point operation"  e = 0 and A450 = 0;
//   "Floating point overflow"           a quantity beyond 1.7014118346031449e+38
//                                       (for instance A * espesorRef / e below about -38).
// Example: a red wine with A450 0.35, A520 0.50, A570 0.40, A630 0.12 in a
// 1 mm cuvette, referred to 2 mm: X 27.710, Y 19.724, Z 20.878, L* 51.5,
// C* 40.75, h* 0.78, a* 40.75, b* 0.56 (as the results table shows them).
Coordenadas CalcularCoordenadas(long double A450, long double A520, long double A570, long double A630,
                                std::int32_t e, std::int32_t espesorRef);

// The coordinates in double precision, each with a bound on its distance
// from what CalcularCoordenadas returns for the same inputs: for writing the
// cells of many samples quickly, where a cell whose text could differ
// anywhere within its value's bound is then computed exactly instead
// (celdasResultadoAcotadasEn). The absorbances must be stored 40-bit reals
// (as convertMeasurement gives them). False, with nothing estimated, where
// the bounds below do not hold: e = 0, or an absorbance whose exponent
// -A * espesorRef / e * ln 10 lies above 80 or between -90 and -80
// (transmittances near the ends of the real type's range; below -90 the
// transmittance is 0 in both). Raises nothing.
//
// How the bounds are derived: both results approximate the same quantities
// computed without rounding. The exact path rounds each named quantity to
// 40 bits (relative error 2^-40, or 2^-128 absolute where it flushes to 0)
// and computes between stores in long double (2^-64, negligible); the
// estimate computes in double (2^-53 per operation, and the library's exp,
// cbrt and atan, which are within a few units of the last place). Each
// step is charged 2^-39 of its result for the exact path's store and
// 2^-46 of its terms' magnitudes for the estimate's arithmetic, and the
// bounds of its inputs are carried through its derivative: the weights of
// X, Y, Z; 7.8 for f on either branch (the cube root's slope is at most
// 7.788 above 0.008856); 116, 500, 200 for L*, a*, b*; 1 for C*; 180/pi
// over the smallest C* within the bounds for h*. Where a branch could go
// the other way within the bounds (t near 0.008856 in f, a* or b* near 0
// in h*) the coordinate gets an infinite bound. Each bound is then widened
// by 2^-20 of itself for the bounds' own rounding.
struct CoordenadasAcotadas
{
    std::array<double, 8> valores; // X, Y, Z, L*, C*, h*, a*, b*
    std::array<double, 8> cotas; // the largest distance from the exact results
};
bool estimarCoordenadas(const std::array<double, 4> &absorbancias, std::int32_t e, std::int32_t espesorRef,
                        CoordenadasAcotadas &estimacion);

} // namespace colour

namespace colour::detail {

// The steps of CalcularCoordenadas that evaluate a transcendental function,
// each returning the stored result; exposed for tests. They return exactly
// what the extended-precision formula stores, only faster.
// storeReal(exp(exponente))
double storedExp(long double exponente);
// f(t): t > 0.008856 ? exp(ln(t) * 0.33333333333333333334) : 7.787 * t + 0.1379
double funcionF(long double t);
// h* in degrees from the stored a* and b*: 90 when a* = 0, else
// arctan(b*/a*) * 360 * 0.15915494309189533577, then 180 or 360 added by
// quadrant (0 <= h* < 360).
double storedHue(long double a, long double b);

} // namespace colour::detail
