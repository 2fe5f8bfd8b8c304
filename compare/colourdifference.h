#pragma once
// Colour differences between two CIELAB colours (illuminant D65, 10°
// observer, as the program computes them), sample minus reference:
//   ΔL*, Δa*, Δb*, ΔC* = C*sample − C*reference,
//   ΔH* = 2 √(C*ref C*sample) sin(Δh/2), signed by the hue turn from the
//        reference to the sample (Δh taken in −180°..180°, positive
//        anticlockwise in the a*-b* plane), 0 when either colour is neutral,
//   ΔE*ab (CIE 1976, the Euclidean distance),
//   ΔE*94 (graphic arts weights), CMC(2:1) and ΔE00 (CIEDE2000 with
//   kL = kC = kH = 1), the last three from Little CMS, with the reference as
//   the standard of the asymmetric ones. Where Little CMS's module cannot be
//   loaded, differences() and deltaE00() raise platform::Error("No se pueden
//   calcular las diferencias de color: falta el módulo <path>")
//   (compare/littlecmsmodule.h).
// Example: reference L* 50, a* 2.6772, b* −79.7751 and sample L* 50,
// a* 0, b* −82.7485 give ΔE00 2.0425 (the first pair of Sharma, Wu and
// Dalal's CIEDE2000 test data).

namespace compare {

struct Lab
{
    double L = 0, a = 0, b = 0;
};

struct Differences
{
    double dL = 0, da = 0, db = 0, dC = 0, dH = 0;
    double dEab = 0, dE94 = 0, dECMC = 0, dE00 = 0;
};

Differences differences(const Lab &reference, const Lab &sample);

// ΔE00 alone (symmetric), the figure the comparison and the spectra windows use.
double deltaE00(const Lab &reference, const Lab &sample);
// ΔE*ab alone.
double deltaEab(const Lab &reference, const Lab &sample);

} // namespace compare
