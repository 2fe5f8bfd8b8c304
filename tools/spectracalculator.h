#pragma once
// zintra-calc --spectra: the full-spectrum colour of every sample in the
// spectrum files named, with the reader and the computation the Espectros
// window uses (spectra/reader.h, spectra/fullspectrum.h).
//
//   zintra-calc --spectra [--path MM] [--reference-path MM]
//               [--absorbance | --transmittance] [--precision N]
//               [--reference NAME] [--indices] FILE...
//   zintra-calc --spectra --write-jcamp OUT [--absorbance | --transmittance] FILE...
//               (tools/jcampcommand.h: the spectra written as JCAMP-DX instead)
//
// Output, one line per sample on standard output: the name, a tab, then X,
// Y, Z, L*, C*, h*, a*, b* separated by tabs, in the results table's cell
// formats, or with N fixed decimals each under --precision N (0 to 17).
// With --reference NAME two more cells, ΔE*ab and ΔE00 to the first sample
// called NAME (tools/referencecolumns.h: its rules and messages, exit 2 when
// there is none), with two decimals or N under --precision N.
// With --indices six more cells (tools/indicescalculator.h), empty when
// the spectrum does not allow 420, 520 and 620 nm. Every row ends with one
// more cell: "abreviado 400-700" (the measured ends, whole nm) for an
// abridged colour (spectra/methods.h), empty for a full one. A sample that
// allows no colour: no row, a message on standard error naming what it
// allows (spectra::noColourText), exit code 1, the file's other samples
// still computed. A spectrum's notes (sorted, baseline noise) go to
// standard error as "zintra-calc: «F», muestra «S»: <note>".
// A refused file: its message on standard error, one line per problem
// ("zintra-calc: «F», línea N: ... — <what to do>"), nothing on standard output for it, the other files still
// read, exit code 1. Usage errors (no file, an unknown option, a bad number) exit 2; otherwise 0.

#include "colour/coordinates.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// The part of zintra-calc --help about spectra.
extern const char kSpectraHelp[];

// True when the arguments ask for the spectra mode (a --spectra before any
// "--").
bool wantsSpectra(std::span<const std::string_view> arguments);

int runSpectraCalc(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

// One output line: the name (tabs and line ends in it become blanks), a tab
// and the eight values in the table's column order, ending in "\n".
// precision < 0: the table's cell formats; else that many fixed decimals.
std::string spectrumRow(std::string_view name, const colour::Coordenadas &coordenadas, int precision);

} // namespace tools
