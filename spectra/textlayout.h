#pragma once
// Spectrum files written as text, in whichever of the instruments' layouts
// they come, recognised without being told:
//   - a wavelength column and one column per sample, a header row naming the
//     samples ("nm;Rioja 1;Rioja 2");
//   - paired columns: a row of sample names, a row repeating
//     "Wavelength (nm)" and "Abs" (or "%T") per sample, then per sample its
//     own wavelength and value columns (a sample may end before the others),
//     as Cary WinUV exports them; an empty line followed by a line that does
//     not begin with a number ends the data (Cary writes its method's text
//     there). The row of names is one only if it has one name per pair,
//     over either of the pair's columns or the same over both ("Tinto
//     A,,Tinto B,"); for a single
//     pair, only as Cary's export of one sample begins: that row first in
//     the file ("sample1,,") over a unit row ("Wavelength (nm),Abs,").
//     Anything else above the header is a title ("Fecha: 2026-12-01");
//   - two columns, wavelength and value.
// Lines before the header or the first numeric row (titles, dates) are
// skipped. Fields are separated by commas, semicolons, tabs or blanks (the
// one that makes the most of the first lines wholly numeric wins, in that
// order of preference on a tie); numbers use the
// decimal point, or the decimal comma when the comma is not the separator
// (a quoted "0,35" where commas separate is refused, not guessed at: it
// may be a thousands separator). Line ends CR LF, LF or CR; a UTF-8
// byte-order mark is skipped; empty lines are skipped anywhere; a trailing
// separator on a line is ignored.
//
// Fields may be quoted as RFC 4180 describes, whatever the separator: a
// field that begins with a double quote (after blanks) runs to the next
// quote that is not doubled, and holds separators, blanks and line breaks;
// "" inside it is one quote ("Morado ""X""" is «Morado "X"»). A field that
// goes on past its closing quote ("0,35"1) is read as written, quotes and
// all; a quote inside a field is a character; a quote that no later quote
// closes is a character, and no quoted field after it holds a line break.
// A line break inside quotes belongs to the field, so a record may run over
// several lines: messages and each point's line give the line where its
// record begins, and every line counts. In a sample's name each run of line
// breaks becomes one blank.
//
// A sample's name is its value column's header. A heading is read as a
// unit where it can be nothing else ("Abs", "%T", "T%", "absorbancia"...),
// in a unit header (every value column headed by a unit word, "nm;A;A"),
// and in the unit row of paired columns under their "Wavelength (nm)"
// headings; a one-letter heading among names is a sample's name, never a
// unit ("nm;A;B;C" names samples A, B and C; "nm;R;S;T" reads T's values
// as absorbances). Where the heading is a unit or missing, the sample is
// named after the file: baseName for the first value column, then
// "baseName 2", "baseName 3"... by column. The unit also says what the
// values are: "%T", "T%" a transmittance in percent, "T" a fraction;
// anything else, and every sample without a unit, absorbances, unless the
// caller forces a kind (a forced transmittance is in percent unless the
// unit is "T").
//
// Memory: the file's bytes are not copied, no per-line index is kept, and
// nothing is sized from a count the bytes do not back (a line of 20,001
// numbers followed by short lines sizes nothing by 20,001 × lines): the
// values read take at most about six times the file's size.
//
// Raises platform::Error for a file without a readable layout
// ("«F»: no se reconoce la disposición de los datos") and for a data line
// that does not fit ("«F», línea N: «x» no es un número",
// "«F», línea N: falta el valor de la columna C",
// "«F», línea N: sobran valores a partir de la columna C").

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

std::vector<RawSpectrum> parseSpectrumText(std::string_view bytes, const std::string &file,
                                           std::string_view baseName, ValueKind kind);

} // namespace spectra
