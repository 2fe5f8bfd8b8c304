// Any OLE2 compound document, starting from a Shimadzu UVProbe .spc: libgsf's
// container checks and the Shimadzu reader's own (see fuzz/instrumentcheck.h
// for what is checked).

#include "fuzz/instrumentcheck.h"
#include "spectra/compounddocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Other bytes go to the other readers, which have their own targets.
    if (!(spectra::isCompoundDocument(bytes)))
        return 0;
    fuzzing::checkInstrumentFile(bytes, "fuzz.spc");
    return 0;
}
