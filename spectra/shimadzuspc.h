#pragma once
// Shimadzu UVProbe / LabSolutions UV-Vis .spc files. Shimadzu publishes no
// description of the format; the layout below is the one the public open
// readers document (r-hyperspec's hySpc.read.spc, read_spc_Shimadzu), checked
// against UVProbe's own text export of the same spectrum: an OLE2 compound
// document (spectra/compounddocument.h) with one storage per data set:
//   DataStorageN/DataSetGroup/DataSetM/
//     DataSpectrumStorage/Data/X Data.1   wavelengths, 64-bit floats (nm)
//     DataSpectrumStorage/Data/Y Data.1   values, 64-bit floats, as many
//     DataSetHeaderInfo                   the data set's name: a length
//                                         byte, then the name
//     MethodStorage/PageTextsK            the method's text pages: texts of
//                                         a length byte and the characters,
//                                         "Measuring Mode:" then "Absorbance"
// Every data set is a sample, named after its data set name (read by
// spectra/instrumenttext.h; the file's name when it has none). The measuring mode says what the values are:
// "Absorbance", or "Transmittance" (a percentage), unless the caller forces
// it. Refusals, besides the container's, as platform::Error:
//   «F»: archivo Shimadzu sin espectros
//   «F»: archivo Shimadzu dañado (X e Y de «DataSetM» no tienen los mismos puntos)
//   «F»: archivo Shimadzu incompleto   (a read past the end of a stream)
//   «F»: el archivo Shimadzu se midió en modo «Reflectance»; ZINTRA necesita
//        absorbancia o transmitancia (elija qué son los valores)

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

class CompoundDocument;

// Whether a compound document has Shimadzu's data storage.
bool isShimadzuSpc(const CompoundDocument &document);

std::vector<RawSpectrum> readShimadzuSpc(const CompoundDocument &document, const std::string &file,
                                         std::string_view baseName, ValueKind kind);

} // namespace spectra
