#pragma once
// Spectra written as a JCAMP-DX 4.24 file (McDonald & Wilks, Applied
// Spectroscopy 42 (1988)), which every UV-Vis program reads, and which
// spectra/jcampdx.h reads back to the same values.
//
// One spectrum is one block; several are a LINK file: a block with
// ##DATA TYPE=LINK and ##BLOCKS=N (its ##TITLE= the `title` given) holding
// one block per spectrum, ##BLOCK_ID=1, 2... Each spectrum's block has
// ##TITLE= (its name; line ends and tabs become blanks, and "$$", which
// would start a comment, becomes "$ $"), ##JCAMP-DX=4.24, ##DATA TYPE=UV/VIS
// SPECTRUM, ##ORIGIN=ZINTRA, ##OWNER=, ##XUNITS=NANOMETERS,
// ##YUNITS=ABSORBANCE, the factors, ##FIRSTX=, ##LASTX=, ##NPOINTS=,
// ##FIRSTY= and its data, then ##END=.
//
// Evenly spaced wavelengths (each within a millionth of a step of
// FIRSTX + i·DELTAX) go in ##XYDATA=(X++(Y..Y)) in DIFDUP form: each line
// its X in XFACTOR units, the first Y in SQZ form, then the differences
// (DIF), runs of the same difference counted (DUP); every line after the
// first begins with the previous line's last Y as the check value, and a
// last line repeats the last Y, so that a reader can check every value.
// Lines hold at most 80 characters (a long sample name excepted).
// YFACTOR is 10^-k, k the fewest decimals (0 to 9) that hold every value
// exactly; values that need more get 9 decimals, or fewer where the
// largest value would pass 2^31 − 1 in YFACTOR units (so 8 for absorbances
// from 2.15 to 21.4): about nine significant digits. XFACTOR likewise, up to
// 6 decimals. Unevenly spaced wavelengths are written as measured, in
// ##XYPOINTS=(XY..XY), one "x, y" pair a line in the shortest form that
// reads back exactly (factors 1): no resampling; so is a spectrum with a
// wavelength or an absorbance past 2^31 − 1, which no factor keeps within
// the integers every reader takes. Line ends are CR LF.
//
// Refusals, as platform::Error, before anything is returned:
//   no hay espectros que guardar
//   la muestra «S» tiene una absorbancia infinita en 520 nm (transmitancia 0); JCAMP-DX no puede guardarla
//   la muestra «S» no tiene puntos
// writeJcampDxFile writes the same bytes in place of `path`, whole or not at
// all (platform/replacefile.h), and adds the file's refusals:
//   «F» es una carpeta
//   «F»: no es un archivo normal
//   No se puede escribir «F»: <the system's reason>

#include "spectra/spectrum.h"

#include <span>
#include <string>
#include <string_view>

namespace spectra {

// The file's bytes. Each spectrum's wavelengths ascend (spectra/spectrum.h)
// and its absorbances are at the measured path.
std::string jcampDxText(std::span<const Spectrum> spectra, std::string_view title);

// The file, its LINK block titled after the file's name without folder and
// extension.
void writeJcampDxFile(const std::string &path, std::span<const Spectrum> spectra);
// Bytes jcampDxText gave, written the same way.
void writeJcampDxBytes(const std::string &path, std::string_view bytes);

} // namespace spectra
