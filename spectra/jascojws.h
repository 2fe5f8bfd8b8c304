#pragma once
// JASCO Spectra Manager files (.jws, one spectrum; .jwb, a series of spectra
// measured at intervals), in either of the two containers the program writes.
// The layout follows the open readers' public descriptions: JASCOFiles.jl
// (G. Stemo: its file-format guide and its notes on both containers) for the
// header fields and the Y codes, and jws2txt (J. Tran, after V. M.
// Hernández-Rocamora's jwsProcessor) for the channels and the .jwb series;
// the public files of both projects (tests/data/instruments) bear them out.
//   - The plain binary container, starting "L~S ": a 1856-byte header (at
//     130 the channel count, 16-bit; at 132 the point count, 32-bit; at 136,
//     144 and 152 the first X, last X and step, 64-bit floats; at 160 the X
//     code and at 164 the Y code, 32-bit; at 384 the sample's name, 64
//     bytes), then the values as 32-bit floats. Only single-channel files of
//     this container are known, so it is read only with one channel.
//   - An OLE2 compound document (spectra/compounddocument.h) with a
//     "DataInfo" stream (at 4 the number of spectra, more than one in a
//     .jwb; at 12 the channel count; at 20 the point count; at 24, 32 and 40
//     the first X, last X and step; at 48 the X code, then one Y code per
//     channel) and a "Y-Data" stream of 32-bit floats, spectrum after
//     spectrum and, within one, channel after channel; it must hold exactly
//     the values declared. The sample's name is in "SampleInfo" (at 4 its
//     length in bytes, then UTF-16LE), when there is one.
// All little-endian. X runs from the first X by the step (the last X is
// what the scan was set to reach, which a scan stopped early does not);
// from the first to the last X evenly when the step is 0 or not a number.
//
// X must be in nanometres (code 0x10000103). Of the channels, the first in
// absorbance (Y code 3) or in transmittance (code 0, read as a percentage) is
// taken: a CD spectrometer's file holds circular dichroism (0x1001) and the
// detector's HT voltage (0x2001) beside it. A single channel in another unit
// is taken when the caller forces what the values are (a forced kind also
// sets the scale of an absorbance or transmittance channel); several
// channels with none of the two are refused whatever the caller says. The
// spectra of a .jwb become as many samples, "name 1", "name 2"...; the name
// is the stored one (spectra/instrumenttext.h for the plain container), the
// file's when that is empty. Units are named in words in every message.
// Refusals, besides the container's, as platform::Error:
//   «F»: archivo JASCO incompleto (falta la cabecera)
//   «F»: archivo JASCO incompleto (declara N puntos)
//   «F»: archivo JASCO incompleto (declara 3 canales de N puntos)
//   «F»: archivo JASCO incompleto (declara 8 espectros de N puntos)
//   «F»: archivo JASCO dañado (declara 0 canales)
//   «F»: archivo JASCO dañado (declara 0 espectros)
//   «F»: archivo JASCO dañado (tiene más valores de los que declara)
//   «F»: archivo JASCO de 3 canales en el contenedor «L~S »; ZINTRA solo lee
//        los de un canal
//   «F»: archivo JASCO de 8 espectros de 3 canales; ZINTRA solo separa los
//        espectros de un canal
//   «F»: el eje X del archivo JASCO está en cm-1; ZINTRA necesita nm
//        (also "desplazamiento Raman (cm-1)", "tiempo", "una unidad
//        desconocida")
//   «F»: el eje Y del archivo JASCO está en reflectancia (%R); ZINTRA
//        necesita absorbancia o transmitancia (elija qué son los valores)
//   «F»: el archivo JASCO tiene los canales dicroísmo circular (mdeg) y
//        tensión HT (V); ZINTRA necesita absorbancia o transmitancia
// The Y units named: transmitancia (%T), reflectancia (%R), absorbancia,
// intensidad de haz simple (fondo / referencia / muestra), intensidad de
// fluorescencia, dicroísmo circular (mdeg), tensión HT (V), and "una unidad
// desconocida" (in a list of channels, "un canal de unidad desconocida").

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
