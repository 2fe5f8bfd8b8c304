#pragma once
// Spectra in CGATS / IT8 files (.sp, .ti3, .it8, .cgats), read by Little
// CMS's IT8 parser: every set of the first table with SPEC_nnn fields is a
// sample; SPEC_380 is its value at 380 nm. The sample is named by its
// SAMPLE_NAME field, else SAMPLE_ID, else after the file as in the text
// layouts. Spectral CGATS files hold transmittances (or reflectances) in
// proportion to SPECTRAL_NORM (the value that means 100 %; 100 when the file
// does not say); forcing absorbance reads the values as absorbances.
// A UTF-8 byte-order mark is skipped; values such as 1e3 are read as
// numbers. The samples are the sets present in the data: the file's
// NUMBER_OF_SETS sizes nothing, and a NUMBER_OF_SETS that is not their
// number is refused, so memory follows the file's size.
// Raises platform::Error "«F»: <Little CMS's message>" for a file it cannot
// parse, "«F»: no se reconoce la disposición de los datos" for one
// without SPEC_nnn fields or sets, and
// "«F»: NUMBER_OF_SETS dice «1e9» y hay 1 conjunto de datos"; where
// Little CMS's module cannot be loaded, "No se pueden leer archivos CGATS:
// falta el módulo <path>" (compare/littlecmsmodule.h).

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

// True for the file names the CGATS reader takes (by extension, any case).
bool isCgatsName(std::string_view path);

// `bytes` is the whole file, already read (see spectra/reader.h).
std::vector<RawSpectrum> readCgats(std::string_view bytes, const std::string &file, std::string_view baseName,
                                   ValueKind kind);

} // namespace spectra
