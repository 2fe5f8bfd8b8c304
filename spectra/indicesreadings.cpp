#include "spectra/indicesreadings.h"

#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/methods.h"

namespace spectra {

IndicesReadings indicesReadings(const Spectrum &spectrum)
{
    const Methods methods = methodsOf(spectrum);
    if (!methods.indicesReason.empty()) {
        const bool clause = methods.indicesReason.starts_with("no ");
        throw platform::Error(fileTag(spectrum.file) + ": la muestra «" + spectrum.name + "»"
                              + (clause ? " " : ": ") + methods.indicesReason);
    }
    return {absorbanceAt(spectrum, 420), absorbanceAt(spectrum, 520), absorbanceAt(spectrum, 620)};
}

colour::ColourIndices spectrumIndices(const Spectrum &spectrum, double path)
{
    const IndicesReadings readings = indicesReadings(spectrum);
    return colour::colourIndices(readings.a420, readings.a520, readings.a620, path);
}

} // namespace spectra
