#pragma once
// Sources: CIE 15:2004, Colorimetry, 3rd edition, §7.2.2.1 (a spectrum
// measured over less than 380–780 nm: the missing ends take the nearest
// measured value; ASTM E308's equivalent adds the missing weights to the
// end ones); OIV-MA-AS2-11 (the colour from the whole spectrum);
// OIV-MA-AS2-07B (the intensity and shade at 420, 520 and 620 nm).
//
// Which computations a spectrum's wavelengths allow, and why not the others.
// A spectrum reaches every method its range and steps allow; none is ever
// computed over a gap it does not allow.
//
//   full      CIELab from 380–780 nm (spectra/fullspectrum.h): the spectrum
//             covers 380 to 780 nm and no two neighbouring points that touch
//             that range are more than 10 nm apart;
//   abridged  the same sums when the spectrum covers at least 400–700 nm at
//             steps of at most 10 nm inside the part of 380–780 nm it has,
//             but not all of 380–780: the grid points beyond its ends take
//             the end values. The result carries the measured range, shown
//             as «Espectro abreviado 400–700 nm» (the measured ends within
//             380–780 nm, whole nm);
//   four-wavelength  (colour::CalcularCoordenadas at 450, 520, 570, 630 nm)
//   indices          (colour/indices.h at 420, 520, 620 nm)
//             each wavelength measured, or between two measured points at
//             most 5 nm apart (linear interpolation).
//
// Reasons, in Spanish, each followed by what to do:
//   no cubre de 380 a 780 nm (va de 400 a 700 nm)
//   no cubre de 400 a 700 nm (va de 401 a 700 nm) — …
//   salto de 20 nm entre 400 y 420 nm (el máximo es 10 nm) — …
//   no cubre 620 nm (va de 380 a 600 nm) — …
//   620 nm cae en un salto de 10 nm entre 615 y 625 nm (el máximo es 5 nm) — …
// Example: a scan from 231 to 745 nm every 1 nm allows the abridged colour
// (marked 380–745 nm), the four wavelengths and the indices.

#include "colour/coordinates.h"
#include "spectra/spectrum.h"

#include <string>

namespace spectra {

enum class ColourMethod { Full, Abridged, None };

struct Methods
{
    ColourMethod colour = ColourMethod::None;
    // Why not the full method (empty for a full spectrum); for None, why no
    // colour at all.
    std::string colourReason;
    std::string quickReason; // empty when the four wavelengths are allowed
    std::string indicesReason; // empty when 420, 520 and 620 nm are allowed
    double first = 0, last = 0; // the measured ends, nm

    bool hasColour() const { return colour != ColourMethod::None; }
};

Methods methodsOf(const Spectrum &spectrum);

// "Espectro abreviado 400–700 nm" for an abridged colour, empty otherwise.
std::string abridgedLabel(const Methods &methods);
// "400–700" (en dash) or, with ascii, "400-700": the measured ends within
// 380–780 nm, in whole nm (a scan of 231–745 nm gives "380–745").
std::string rangeText(const Methods &methods, bool ascii = false);
// What a spectrum without colour still allows: "permite el método de 4
// longitudes de onda y la intensidad y tonalidad (OIV)", "permite solo el
// método de 4 longitudes de onda", "permite solo la intensidad y tonalidad
// (OIV)", "no permite ningún método".
std::string allowedText(const Methods &methods);
// The refusal of a spectrum without colour, for the command line:
//   «F»: la muestra «S» <allowed>, no el color CIELab: <reason>
//   «F»: la muestra «S» no permite ningún método: <reason>
std::string noColourText(const Spectrum &spectrum, const Methods &methods);

// The colour by the method allowed (the full and the abridged one share the
// sums: referenceColour). Raises platform::Error noColourText() for a
// spectrum without colour, and what referenceColour raises.
colour::Coordenadas allowedColour(const Spectrum &spectrum, const Methods &methods, double e, double r);

} // namespace spectra
