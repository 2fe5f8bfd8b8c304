// Any bytes given to the spectrum text reader, as a lab's export with a
// wrong layout, a cut line or stray bytes would reach it: it either refuses
// them with a platform::Error or returns samples that every later step can
// take (fuzz/spectrumcheck.h).

#include "fuzz/spectrumcheck.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::vector<spectra::Spectrum> read;
    try {
        read = spectra::readSpectrumText(bytes, "fuzz.csv");
    } catch (const platform::Error &) {
        return 0;
    }
    fuzzing::checkFinishedSpectra(read);
    return 0;
}
