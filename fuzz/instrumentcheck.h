#pragma once
// What every instrument-file fuzz target checks of bytes its reader took:
// a refusal is a platform::Error; otherwise the samples are whole (as many
// values as wavelengths), their memory stays within a few times the file's
// size, and what passes the samples' checks is what fuzz/spectrumcheck.h
// says.

#include "fuzz/spectrumcheck.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/reader.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzing {

inline void checkInstrumentFile(std::string_view bytes, const std::string &file)
{
    spectra::ReadFile read;
    try {
        read = spectra::readRawSpectrumBytes(bytes, file, spectra::ValueKind::Detect);
    } catch (const platform::Error &) {
        return;
    }
    if (read.samples.empty())
        std::abort();
    std::size_t values = 0;
    for (const spectra::RawSpectrum &s : read.samples) {
        if (!s.wavelengths || s.wavelengths->size() != s.values.size())
            std::abort();
        values += s.values.size();
    }
    // The densest encoding is GRAMS's 16-bit integers: two bytes a value.
    if (values > bytes.size() / 2 + 1)
        std::abort();
    std::vector<spectra::Spectrum> spectra;
    try {
        spectra = spectra::finishSpectra(std::move(read.samples), file);
    } catch (const platform::Error &) {
        return;
    }
    checkFinishedSpectra(spectra);
}

} // namespace fuzzing
