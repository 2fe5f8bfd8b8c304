#pragma once
// Sources: CIE 15:2004, Colorimetry, 3rd edition (the tristimulus sums, the
// D65 illuminant, the 1964 10° observer, CIELAB); OIV-MA-AS2-11, the OIV's
// method for a wine's chromatic characteristics from its whole spectrum.
//
// The reference method: CIELAB from the whole visible transmittance
// spectrum, illuminant D65, CIE 1964 10° observer, 380 to 780 nm every 5 nm.
//
//   A(λ)  the absorbance at λ: the measured point where there is one, else
//         linear interpolation between its two neighbours (in absorbance),
//         +inf when either neighbour is opaque; beyond the measured ends the
//         end point's value (CIE 15:2004 §7.2.2.1 for a spectrum measured
//         over less than 380–780 nm; ASTM E308 adds the missing weights to
//         the end ones, which is the same sum), so that an abridged spectrum
//         (spectra/methods.h says which are allowed) goes through these
//         very sums;
//   T(λ)  = 10^(−A(λ)·r/e), e the measured path, r the reference path (mm);
//   X     = K Σ S(λ) x̄(λ) T(λ), likewise Y, Z, with K = 100 / Σ S(λ) ȳ(λ);
//   Xn, Yn, Zn the same sums with T = 1, so that a clear sample (A = 0) gives
//         L* = 100, a* = b* = 0 exactly;
//   f(t)  = t^(1/3) when t > 0.008856, else 7.787 t + 16/116;
//   L*    = 116 f(Y/Yn) − 16, a* = 500 (f(X/Xn) − f(Y/Yn)),
//   b*    = 200 (f(Y/Yn) − f(Z/Zn)), C* = √(a*² + b*²),
//   h*    = atan2(b*, a*) in degrees, 0 <= h* < 360 (0 for a neutral: a*
//           and b* both under 1e-9 are the sums' rounding and taken as 0).
// The rounded constants 0.008856 and 7.787 are the ones the lab's method
// and the four-wavelength computation use (not 216/24389 and 24389/3132).
// All in double precision; no rounding to the table's formats here.
// Example: a sample whose absorbance is 0.30 at every wavelength, measured
// at 10 mm and referred to 10 mm (T = 50.1 %) has L* 76.1, a* = b* = 0.

#include "colour/coordinates.h"
#include "spectra/cietables.h"
#include "spectra/spectrum.h"

#include <array>
#include <string_view>

namespace spectra {

using Grid = std::array<double, kPoints>;

// The spectrum's absorbance at a wavelength, A(λ) above; outside the
// measured points, the nearest end point's. No gap is checked here: the
// callers ask spectra/methods.h first.
double absorbanceAt(const Spectrum &spectrum, double nm);
// Its absorbances on 380, 385, ..., 780 nm, each as absorbanceAt gives it.
Grid onStandardWavelengths(const Spectrum &spectrum);

// The eight values from absorbances on the 81 wavelengths, scaled by r/e.
colour::Coordenadas colourFromGrid(const Grid &absorbances, double pathRatio);

// Raises platform::Error "El espesor debe ser mayor que 0" unless the
// measured path e and the reference path r (mm) are positive and finite.
void checkPaths(double e, double r);

// The reference result of a spectrum measured at e mm, referred to r mm
// (the full or the abridged colour: spectra/methods.h).
// Raises platform::Error "El espesor debe ser mayor que 0" for e or r not a
// positive finite number.
colour::Coordenadas referenceColour(const Spectrum &spectrum, double e, double r);

// The quick method on the same spectrum: its absorbances at 450, 520, 570
// and 630 nm through colour::CalcularCoordenadas (whole-millimetre paths go
// to it as they are; any other path is folded into the absorbances first).
// Raises what that computation raises.
colour::Coordenadas fourWavelengthColour(const Spectrum &spectrum, double e, double r);

// A path in mm as typed: decimal point or comma, finite and above 0. Raises
// platform::Error "«text» no es un espesor válido".
double parsePath(std::string_view text);

} // namespace spectra
