#pragma once
// The colour coordinates of one wine sample, for illuminant D65 and the 10°
// observer, from its absorbances at 450, 520, 570 and 630 nm.

#include <cstdint>

namespace colour {

// X, Y, Z, L*, C*, h*, a*, b*: the order of the results table's columns 2 to 9.
struct Coordenadas
{
    double X = 0, Y = 0, Z = 0, L = 0, C = 0, h = 0, a = 0, b = 0;
};

// e and espesorRef in whole millimetres (espesorRef 2 for red and rosé wines,
// 10 for white wines and brandies). No range checks: negative values are
// computed. Raises platform::Error with the floating-point texts.
Coordenadas CalcularCoordenadas(long double A450, long double A520, long double A570, long double A630,
                                std::int32_t e, std::int32_t espesorRef);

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
