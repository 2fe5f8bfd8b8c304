// Any bytes that begin as a JCAMP-DX file, as a damaged or hostile export
// would reach the reader: a refusal is a platform::Error; otherwise every
// sample is whole (a value and a line for each wavelength), a file holds at
// most 10 million points however its DUP counts repeat, what passes the
// samples' checks computes to finite coordinates, and the writer's file of
// those samples reads back to the same wavelengths and absorbances (to the
// written precision).

#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/jcampdx.h"
#include "spectra/jcampwriter.h"
#include "spectra/reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Other bytes go to the other readers, which have their own targets.
    if (!spectra::isJcampDx(bytes))
        return 0;
    spectra::ReadFile read;
    try {
        read = spectra::readRawSpectrumBytes(bytes, "fuzz.jdx", spectra::ValueKind::Detect);
    } catch (const platform::Error &) {
        return 0;
    }
    if (read.reader != spectra::FileReader::Jcamp || read.samples.empty())
        std::abort();
    std::size_t values = 0;
    for (const spectra::RawSpectrum &s : read.samples) {
        if (!s.wavelengths || s.wavelengths->size() != s.values.size() || !s.lines
            || s.lines->size() != s.values.size())
            std::abort();
        values += s.values.size();
    }
    if (values > 10'000'000)
        std::abort();
    std::vector<spectra::Spectrum> spectra;
    try {
        spectra = spectra::finishSpectra(std::move(read.samples), "fuzz.jdx");
    } catch (const platform::Error &) {
        return 0;
    }
    for (const spectra::Spectrum &s : spectra) {
        const colour::Coordenadas c = spectra::referenceColour(s, 10, 2);
        for (const double value : colour::enOrdenDeColumnas(c))
            if (!std::isfinite(value))
                std::abort();
    }

    std::string written;
    try {
        written = spectra::jcampDxText(spectra, "fuzz");
    } catch (const platform::Error &) {
        return 0; // an infinite absorbance (T = 0), which the format cannot hold
    }
    const std::vector<spectra::Spectrum> back = spectra::finishSpectra(
        spectra::readRawSpectrumBytes(written, "back.jdx", spectra::ValueKind::Detect).samples, "back.jdx");
    if (back.size() != spectra.size())
        std::abort();
    for (std::size_t k = 0; k < back.size(); ++k) {
        const std::vector<double> &x = *spectra[k].wavelengths, &bx = *back[k].wavelengths;
        if (bx.size() != x.size())
            std::abort();
        double largest = 0;
        for (const double a : spectra[k].absorbances)
            largest = std::max(largest, a);
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::abs(bx[i] - x[i]) > 1e-9 * (1 + std::abs(x[i])))
                std::abort();
            if (std::abs(back[k].absorbances[i] - spectra[k].absorbances[i]) > 1e-9 + 5e-9 * largest)
                std::abort();
        }
    }
    return 0;
}
