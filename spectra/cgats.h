#pragma once
// Spectra in CGATS / IT8 files (.sp, .ti3, .it8, .cgats), read by Little
// CMS's IT8 parser: every set of the first table with SPEC_nnn fields is a
// sample; SPEC_380 is its value at 380 nm. The sample is named by its
// SAMPLE_NAME field, else SAMPLE_ID, else after the file as in the text
// layouts. Spectral CGATS files hold transmittances (or reflectances) in
// proportion to SPECTRAL_NORM (the value that means 100 %; 100 when the file
// does not say); forcing absorbance reads the values as absorbances.
// Raises platform::Error "«F»: <Little CMS's message>" for a file it cannot
// parse and "«F»: no se reconoce la disposición de los datos" for one
// without SPEC_nnn fields or sets.

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

// True for the file names the CGATS reader takes (by extension, any case).
bool isCgatsName(std::string_view path);

std::vector<RawSpectrum> readCgats(const std::string &path, const std::string &file,
                                   std::string_view baseName, ValueKind kind);

} // namespace spectra
