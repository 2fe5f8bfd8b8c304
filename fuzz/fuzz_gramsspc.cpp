// Any bytes that begin as a GRAMS SPC file (its version byte, a NUL in its
// header), as a damaged or hostile instrument file would reach the reader
// (see fuzz/instrumentcheck.h for what is checked).

#include "fuzz/instrumentcheck.h"
#include "spectra/gramsspc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Other bytes go to the other readers, which have their own targets.
    if (!(spectra::isGramsSpc(bytes)))
        return 0;
    fuzzing::checkInstrumentFile(bytes, "fuzz.spc");
    return 0;
}
