#pragma once
// Thermo Galactic GRAMS SPC files, as written by GRAMS and by the many
// instrument suites that save in its format. The layout follows Galactic
// Industries' published description of the format (the SPC.H header of its
// GSPCIO library, in "A Brief Guide to SPC File Format and Using GSPCIO"):
// the SPCHDR and OSPCHDR headers and the SUBHDR subheader, whose field
// names the reader's offsets keep.
//
// Recognised by content: the second byte is the format's version, 0x4B (the
// new format, little-endian), 0x4C (new, big-endian) or 0x4D (the old
// format), and the fixed header (512 bytes new, 256 old) is there and holds a
// NUL byte, which no text file has. Read:
//   - one subfile or many (the multifile flag), each a sample;
//   - X evenly spaced from the header's first and last X, an X array shared
//     by the subfiles (XY), or each subfile's own X (XYXY); the old format
//     is always evenly spaced;
//   - Y as 32-bit floats (exponent −128) or as integers scaled by
//     2^(exponent − 32) (32-bit) or 2^(exponent − 16) (16-bit, the TSPREC
//     flag); the exponent is the subfile's in a multifile and the file's
//     otherwise; the old format's 32-bit integers have their 16-bit words
//     swapped (high word first).
// X must be in nanometres (X type 3); Y absorbance (Y type 2) or
// transmittance (type 128, read as a percentage), unless the caller forces
// what the values are. The samples are named after the memo (the header's
// comment, read by spectra/instrumenttext.h) when it has text, else after
// the file: "name", "name 2",
// "name 3"... by subfile.
//
// A count or size in the header is never trusted: the subfiles and points
// it declares must fit in the bytes there are before anything is sized
// from them, so that what is read takes at most about six times the file's
// size. Refusals, as platform::Error:
//   «F»: archivo GRAMS SPC incompleto (la subcabecera 3 pasa del final)
//   «F»: archivo GRAMS SPC incompleto (faltan datos: declara N puntos)
//   «F»: archivo GRAMS SPC incompleto (declara N subarchivos)
//   «F»: archivo GRAMS SPC incompleto (falta el final del subarchivo N)   (old
//        format: its subfiles, not counted, run to the end of the file)
//   «F»: archivo GRAMS SPC incompleto   (any other read past the end)
//   «F»: archivo GRAMS SPC sin subarchivos
//   «F»: archivo GRAMS SPC dañado (el subarchivo 2 no tiene puntos)   (XYXY)
//   «F»: el eje X del archivo GRAMS SPC está en cm-1; ZINTRA necesita nm
//   «F»: el eje Y del archivo GRAMS SPC está en <unidad>; ZINTRA necesita
//        absorbancia o transmitancia (elija qué son los valores)

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

bool isGramsSpc(std::string_view bytes);

// The subfiles as the file holds them (values not converted, X in the
// file's unit), with the file's axis types, before the unit rules.
struct GramsFile
{
    int xType = 0;
    int yType = 0;
    std::vector<RawSpectrum> subfiles;
};
GramsFile parseGramsSpc(std::string_view bytes, const std::string &file, std::string_view baseName);

// The samples of a GRAMS SPC file, with the unit rules applied.
std::vector<RawSpectrum> readGramsSpc(std::string_view bytes, const std::string &file,
                                      std::string_view baseName, ValueKind kind);

} // namespace spectra
