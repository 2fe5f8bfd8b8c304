/*
 * Checks that a spectrum reaches 420, 520 and 620 nm before its absorbance is read there, then
 * hands the three readings and the path to the colour index formulas.
 */
#include "spectra/indicesreadings.h"

#include "platform/error.h"
#include "spectra/fullspectrum.h"

namespace spectra {

IndicesReadings indicesReadings(const Spectrum &spectrum)
{
    const std::vector<double> &w = *spectrum.wavelengths;
    for (const double nm : {420.0, 520.0, 620.0}) {
        // Coverage is judged by the two end wavelengths alone, so they must run in ascending
        // order. The empty test comes first because front() and back() need an element.
        if (w.empty() || w.front() > nm || w.back() < nm) {
            const std::string range = w.empty()
                ? std::string("no tiene puntos")
                : "va de " + numberText(w.front()) + " a " + numberText(w.back()) + " nm";
            throw platform::Error(fileTag(spectrum.file) + ": la muestra «" + spectrum.name + "» no cubre "
                                  + numberText(nm) + " nm (" + range + ")");
        }
    }
    return {absorbanceAt(spectrum, 420), absorbanceAt(spectrum, 520), absorbanceAt(spectrum, 620)};
}

colour::ColourIndices spectrumIndices(const Spectrum &spectrum, double path)
{
    const IndicesReadings readings = indicesReadings(spectrum);
    return colour::colourIndices(readings.a420, readings.a520, readings.a620, path);
}

} // namespace spectra
