#pragma once
// The three readings the colour intensity and shade need (colour/indices.h),
// taken from a spectrum at exactly 420, 520 and 620 nm: the measured point
// where there is one, else linear interpolation between its two neighbours,
// as for the full-spectrum colour (spectra::absorbanceAt). The readings are
// absorbances at the spectrum's measured path.
//
// A spectrum that does not reach one of the three wavelengths is refused
// with platform::Error naming the first one missing:
//   «F»: la muestra «S» no cubre 620 nm (va de 380 a 600 nm)
// (The reader itself only hands over spectra covering 380–780 nm; a
// spectrum made any other way is checked here.)

#include "colour/indices.h"
#include "spectra/spectrum.h"

namespace spectra {

struct IndicesReadings
{
    double a420 = 0, a520 = 0, a620 = 0;
};

IndicesReadings indicesReadings(const Spectrum &spectrum);

// The figures of a spectrum measured in a cuvette of `path` mm, undiluted.
// Raises what indicesReadings() and colour::colourIndices() raise.
colour::ColourIndices spectrumIndices(const Spectrum &spectrum, double path);

} // namespace spectra
