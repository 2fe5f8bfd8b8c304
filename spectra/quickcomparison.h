#pragma once
// A spectrum's colour by both methods side by side: the full-spectrum
// reference (fullspectrum.h) and the quick four-wavelength result from the
// spectrum's own absorbances at 450, 520, 570 and 630 nm, with the CIEDE2000
// difference of the quick result from the reference (compare::deltaE00,
// kL = kC = kH = 1).
//
// Each method only where the spectrum's wavelengths allow it
// (spectra/methods.h): the reference colour is the full or the abridged
// one, or none; the quick method needs its four wavelengths, and may still
// refuse an opaque point (infinite absorbance) at one of them. A colour
// without the other: no ΔE00 (0), and the reason in quickProblem. A path that is not a positive finite number
// raises platform::Error "El espesor debe ser mayor que 0", as referenceColour does. Example: a flat
// absorbance of 0.30 measured at 10 mm and referred to 10 mm is the grey L* 76.1, a* = b* = 0 by the
// reference method.

#include "colour/coordinates.h"
#include "spectra/methods.h"
#include "spectra/spectrum.h"

#include <optional>

namespace spectra {

struct QuickComparison
{
    Methods methods;
    std::optional<colour::Coordenadas> reference; // none when neither full nor abridged is allowed
    std::optional<colour::Coordenadas> quick; // none when the quick method refuses the spectrum
    std::string quickProblem; // why there is no quick colour
    double deltaE00 = 0; // quick against reference; 0 without both
};

// The spectrum measured at e mm, referred to r mm, by both methods.
QuickComparison compareWithQuick(const Spectrum &spectrum, double e, double r);

} // namespace spectra
