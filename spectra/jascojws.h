#pragma once
// JASCO Spectra Manager .jws files, in either of the two containers the
// program writes:
//   - the plain binary one, starting "L~S ": a 1856-byte header (at 130 the
//     channel count, 16-bit; at 132 the point count, 32-bit; at 136, 144 and
//     152 the first X, last X and step, 64-bit floats; at 160 the X unit and
//     at 164 the Y unit codes, 32-bit; at 384 the sample's name, 64 bytes),
//     then the first channel's values as 32-bit floats;
//   - an OLE2 compound document (spectra/compounddocument.h) with a
//     "DataInfo" stream (at 20 the point count; at 24, 32 and 40 the first
//     X, last X and step; at 48 the X unit and at 52 the Y unit codes) and a
//     "Y-Data" stream of 32-bit floats; it holds no sample name.
// All little-endian; the X values run evenly from the first to the last.
// The X unit must be nanometres (code 0x10000103; 0x10000100 is cm-1) and the
// Y unit absorbance (code 3), unless the caller forces what the values are.
// The name is read by spectra/instrumenttext.h, the file's name when empty. Refusals, besides the
// container's, as platform::Error:
//   «F»: archivo JASCO incompleto (falta la cabecera)
//   «F»: archivo JASCO incompleto (declara N puntos)
//   «F»: el eje X del archivo JASCO está en cm-1; ZINTRA necesita nm
//   «F»: el eje Y del archivo JASCO tiene la unidad de código 12; ZINTRA
//        necesita absorbancia (elija qué son los valores)

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

class CompoundDocument;

bool isJascoJws(std::string_view bytes); // the plain binary container
bool isJascoJws(const CompoundDocument &document);

std::vector<RawSpectrum> readJascoJws(std::string_view bytes, const std::string &file,
                                      std::string_view baseName, ValueKind kind);
std::vector<RawSpectrum> readJascoJws(const CompoundDocument &document, const std::string &file,
                                      std::string_view baseName, ValueKind kind);

} // namespace spectra
