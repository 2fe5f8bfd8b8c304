// Any bytes given to the CGATS reader (through Little CMS), as an
// instrument's .sp file with a wrong header, a lying NUMBER_OF_SETS or stray
// bytes would reach it: it either refuses them with a platform::Error or
// returns samples that every later step can take (wavelengths ascending and
// covering 380 to 780 nm, absorbances that are not negative and not NaN),
// and each computes to finite coordinates. Run with a memory limit
// (fuzz/run.sh), a set count that sizes memory shows as a finding.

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
        read = spectra::readCgatsBytes(bytes, "fuzz.sp");
    } catch (const platform::Error &) {
        return 0;
    }
    fuzzing::checkFinishedSpectra(read);
    return 0;
}
