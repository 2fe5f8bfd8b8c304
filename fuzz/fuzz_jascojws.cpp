// Any JASCO .jws, in its plain container or as an OLE2 compound document
// (see fuzz/instrumentcheck.h for what is checked).

#include "fuzz/instrumentcheck.h"
#include "spectra/compounddocument.h"
#include "spectra/jascojws.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Other bytes go to the other readers, which have their own targets.
    if (!(spectra::isJascoJws(bytes) || spectra::isCompoundDocument(bytes)))
        return 0;
    fuzzing::checkInstrumentFile(bytes, "fuzz.jws");
    return 0;
}
