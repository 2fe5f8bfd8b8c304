#pragma once
// The three readings the colour intensity and shade need (colour/indices.h),
// taken from a spectrum at exactly 420, 520 and 620 nm: the measured point
// where there is one, else linear interpolation between its two neighbours
// when they are at most 5 nm apart (spectra/methods.h), as for the
// full-spectrum colour (spectra::absorbanceAt). The readings are
// absorbances at the spectrum's measured path.
//
// A spectrum that does not allow one of the three wavelengths is refused
// with platform::Error naming the first one missing, with what to do:
//   «F»: la muestra «S» no cubre 620 nm (va de 380 a 600 nm) — …
//   «F»: la muestra «S»: 620 nm cae en un salto de 10 nm entre 615 y 625 nm
//        (el máximo es 5 nm) — …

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
