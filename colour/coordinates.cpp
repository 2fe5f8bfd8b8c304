#include "colour/coordinates.h"

#include "platform/error.h"
#include "platform/real.h"

#include <cmath>
#include <limits>

// Every named quantity is stored in the 40-bit real type, and the arithmetic
// between stores runs in long double. The extended-precision exp, log and
// atan cost about 75, 30 and 50 ns each here, more than the whole row may
// take; so each transcendental result is first approximated in double
// precision (error below 2^-50) and that approximation is stored when no
// 40-bit rounding boundary lies within 2^-48 of it: it then stores to the
// same real as the extended formula. Otherwise (about once in a hundred)
// the extended formula itself is evaluated and stored.

namespace colour {

namespace {

using platform::storeReal;

long double ln10()
{
    static const long double value = std::log(10.0L);
    return value;
}

inline double expStored(long double exponente)
{
    // Beyond |80| the result nears the ends of the range: take no shortcut.
    if (std::fabs(exponente) <= 80) {
        const double high = static_cast<double>(exponente);
        const long double low = exponente - high; // exact
        const long double approximation = std::exp(high) * (1 + low);
        if (platform::clearOfRoundingTie(approximation))
            return storeReal(approximation);
    }
    return storeReal(std::exp(exponente));
}

inline double fStored(long double t)
{
    // The strict test: t = 0.008856 takes the linear branch.
    if (!(t > 0.008856L))
        return storeReal(7.787L * t + 0.1379L);
    // The cube root as exp(ln t / 3); approximated by a double cube root
    // refined with one Newton step.
    long double root = std::cbrt(static_cast<double>(t));
    root -= (root * root * root - t) / (3 * root * root);
    if (platform::clearOfRoundingTie(root))
        return storeReal(root);
    return storeReal(std::exp(std::log(t) * 0.33333333333333333334L));
}

inline double hueStored(long double a, long double b)
{
    // The first rule that holds, and no other: b* < 0 and a* <= 0, or
    // b* >= 0 and a* < 0, adds 180; b* < 0 and a* > 0 adds 360.
    long double turn = 0;
    if (b < 0 && a <= 0)
        turn = 180;
    else if (b >= 0 && a < 0)
        turn = 180;
    else if (b < 0 && a > 0)
        turn = 360;
    if (a == 0)
        return storeReal(90 + turn); // no arctangent

    // Radians to degrees as 360 times the stored 1/(2 pi).
    const auto degrees = [](long double radians) { return radians * 360 * 0.15915494309189533577L; };
    const long double q = b / a;
    const double high = static_cast<double>(q);
    if (std::isfinite(high)) {
        const long double low = q - high;
        const long double h = degrees(std::atan(high) + low / (1 + q * q)) + turn;
        if (platform::clearOfRoundingTie(h))
            return storeReal(h);
    }
    return storeReal(degrees(std::atan(q)) + turn);
}

// Transmittance at one wavelength referred to the reference path:
// exp(((-A * ln 10) / e) * espesorRef). Dividing by e = 0 is refused the way
// the floating-point unit refuses it: a non-zero numerator is a division by
// zero, -0/0 an invalid operation.
inline double transmitancia(long double absorbancia, std::int32_t e, std::int32_t espesorRef)
{
    const long double numerador = -absorbancia * ln10();
    if (e == 0) {
        if (numerador == 0.0L)
            throw platform::Error(platform::errors::kInvalidOperation);
        throw platform::Error(platform::errors::kDivisionByZero);
    }
    return expStored(numerador / e * espesorRef);
}

} // namespace

namespace {

// The charges of estimarCoordenadas's bounds (see the header): a store of
// the exact path, the estimate's double arithmetic, a store flushed to 0.
constexpr double kStoreError = 0x1p-39;
constexpr double kDoubleError = 0x1p-46;
constexpr double kFlushed = 0x1p-127;

inline double widened(double bound)
{
    return bound * (1 + 0x1p-20) + kFlushed;
}

struct Bounded
{
    double value;
    double bound;
};

// f(t) and its bound; an infinite bound where the branch is in doubt.
inline Bounded boundedF(Bounded t)
{
    // 0.008856 as a double lies within 10^-18 of the long double constant.
    const double fromThreshold = t.value - 0.008856;
    if (!(std::fabs(fromThreshold) > t.bound + 1e-17))
        return {0, std::numeric_limits<double>::infinity()};
    if (fromThreshold > 0) {
        const double root = std::cbrt(t.value);
        return {root, widened(7.8 * t.bound + root * (kStoreError + kDoubleError))};
    }
    const double linear = 7.787 * t.value + 0.1379;
    return {linear,
            widened(7.787 * t.bound + (7.787 * std::fabs(t.value) + 0.1379) * kDoubleError
                    + std::fabs(linear) * kStoreError)};
}

} // namespace

bool estimarCoordenadas(const std::array<double, 4> &absorbancias, std::int32_t e, std::int32_t espesorRef,
                        CoordenadasAcotadas &estimacion)
{
    if (e == 0)
        return false;
    const double scale = -2.302585092994045684 * double(espesorRef) / double(e);
    double T[4];
    double tBound[4];
    for (int i = 0; i < 4; ++i) {
        const double exponent = absorbancias[std::size_t(i)] * scale;
        if (exponent < -90) {
            // e^-89 is below the real type's range: the exact path stores 0.
            T[i] = 0;
            tBound[i] = 0;
            continue;
        }
        if (!(std::fabs(exponent) <= 80)) // a NaN too
            return false;
        T[i] = std::exp(exponent);
        // The exponent's own error (a few units of 2^-53 of it) is a
        // relative error of the transmittance.
        tBound[i] = widened(T[i] * (kStoreError + kDoubleError + std::fabs(exponent) * 0x1p-49));
    }

    // The weights of the four transmittances and the constant, as in
    // CalcularCoordenadas.
    static constexpr double kWeights[3][5] = {{19.717, 1.884, 42.539, 32.474, -1.841},
                                              {7.95, 34.764, 42.736, 15.759, -1.18},
                                              {103.518, 4.19, 0.251, -1.831, 0.818}};
    static constexpr double kWhite[3] = {0.010545742156604271026, 0.01, 0.009312634451159888621};
    Bounded ratio[3];
    for (int k = 0; k < 3; ++k) {
        const double *w = kWeights[k];
        const double sum = w[0] * T[0] + w[1] * T[1] + w[2] * T[2] + w[3] * T[3] + w[4];
        double magnitude = std::fabs(w[4]);
        double carried = 0;
        for (int i = 0; i < 4; ++i) {
            magnitude += std::fabs(w[i]) * T[i];
            carried += std::fabs(w[i]) * tBound[i];
        }
        const double bound = widened(carried + magnitude * kDoubleError + std::fabs(sum) * kStoreError);
        estimacion.valores[std::size_t(k)] = sum;
        estimacion.cotas[std::size_t(k)] = bound;
        const double r = sum * kWhite[k];
        ratio[k] = {r, widened(kWhite[k] * bound + std::fabs(r) * (kStoreError + kDoubleError))};
    }

    const Bounded fx = boundedF(ratio[0]);
    const Bounded fy = boundedF(ratio[1]);
    const Bounded fz = boundedF(ratio[2]);

    const double L = (fy.value - 0.1379) * 116;
    const double a = (fx.value - fy.value) * 500;
    const double b = (fy.value - fz.value) * 200;
    const double aBound = widened(500 * (fx.bound + fy.bound)
                                  + (std::fabs(fx.value) + std::fabs(fy.value)) * 500 * kDoubleError
                                  + std::fabs(a) * kStoreError);
    const double bBound = widened(200 * (fy.bound + fz.bound)
                                  + (std::fabs(fy.value) + std::fabs(fz.value)) * 200 * kDoubleError
                                  + std::fabs(b) * kStoreError);
    const double C = std::sqrt(a * a + b * b);
    const double cBound = widened(aBound + bBound + C * (kStoreError + kDoubleError));

    // h*: the quadrant rules and a* = 0 must come out as in the exact path,
    // so a* and b* must be clear of 0; the angle then moves by at most the
    // bounds over the smallest radius within them.
    double h = 0;
    double hBound = std::numeric_limits<double>::infinity();
    const double smallest = C - aBound - bBound;
    if (std::fabs(a) > aBound && std::fabs(b) > bBound && smallest > 0.5 * C) {
        double turn = 0;
        if (b < 0)
            turn = a < 0 ? 180 : 360;
        else if (a < 0)
            turn = 180;
        h = std::atan(b / a) * 360 * 0.15915494309189533577 + turn;
        hBound = widened(57.3 * (aBound + bBound) / smallest + (std::fabs(h) + 360) * kDoubleError
                         + std::fabs(h) * kStoreError);
    }

    estimacion.valores[3] = L;
    estimacion.cotas[3] = widened(116 * fy.bound + (std::fabs(fy.value) + 0.1379) * 116 * kDoubleError
                                  + std::fabs(L) * kStoreError);
    estimacion.valores[4] = C;
    estimacion.cotas[4] = cBound;
    estimacion.valores[5] = h;
    estimacion.cotas[5] = hBound;
    estimacion.valores[6] = a;
    estimacion.cotas[6] = aBound;
    estimacion.valores[7] = b;
    estimacion.cotas[7] = bBound;
    return true;
}

namespace detail {

double storedExp(long double exponente)
{
    return expStored(exponente);
}

double funcionF(long double t)
{
    return fStored(t);
}

double storedHue(long double a, long double b)
{
    return hueStored(a, b);
}

} // namespace detail

Coordenadas CalcularCoordenadas(long double A450, long double A520, long double A570, long double A630,
                                std::int32_t e, std::int32_t espesorRef)
{
    // The absorbances are named quantities too: an absorbance beyond the
    // range fails here even when the caller did not store it.
    const double T450 = transmitancia(storeReal(A450), e, espesorRef);
    const double T520 = transmitancia(storeReal(A520), e, espesorRef);
    const double T570 = transmitancia(storeReal(A570), e, espesorRef);
    const double T630 = transmitancia(storeReal(A630), e, espesorRef);

    // D65, 10° observer: ((450 + 520) + 570) + 630, then the constant.
    Coordenadas c;
    c.X = storeReal(19.717L * T450 + 1.884L * T520 + 42.539L * T570 + 32.474L * T630 - 1.841L);
    c.Y = storeReal(7.95L * T450 + 34.764L * T520 + 42.736L * T570 + 15.759L * T630 - 1.18L);
    c.Z = storeReal(103.518L * T450 + 4.19L * T520 + 0.251L * T570 - 1.831L * T630 + 0.818L);

    // The white is Xn = 94.825, Yn = 100, Zn = 107.381, applied as the stored
    // reciprocals (no division).
    const double x = storeReal(c.X * 0.010545742156604271026L);
    const double y = storeReal(c.Y * 0.01L);
    const double z = storeReal(c.Z * 0.009312634451159888621L);

    const double fx = fStored(x);
    const double fy = fStored(y);
    const double fz = fStored(z);

    // 0.1379, not 16/116, in L* as in the linear branch of f: y = 1 gives an
    // L* slightly above 100.
    c.L = storeReal((fy - 0.1379L) * 116);
    c.a = storeReal((static_cast<long double>(fx) - fy) * 500);
    c.b = storeReal((static_cast<long double>(fy) - fz) * 200);

    const long double a = c.a;
    const long double b = c.b;
    c.C = storeReal(std::sqrt(a * a + b * b));
    c.h = hueStored(a, b);
    return c;
}

} // namespace colour
