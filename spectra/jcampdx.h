#pragma once
// JCAMP-DX spectrum files, the IUPAC exchange format (McDonald & Wilks,
// "JCAMP-DX: A Standard Form for Exchange of Infrared Spectra in Computer
// Readable Form", Applied Spectroscopy 42 (1988), version 4.24; and the
// JCAMP-DX 5.01 revisions of Pure Appl. Chem. 71 (1999) and 73 (2001)), as
// every UV-Vis program exports it.
//
// A file is a series of labelled data records, "##LABEL=value", each running
// to the next line that begins with "##". Labels are compared as the
// standard says: letters in either case, with blanks, "-", "/" and "_"
// ignored ("## Data Type =" is ##DATATYPE=). "$$" starts a comment to the
// line's end. A block runs from ##TITLE= to ##END=; a ##DATA TYPE=LINK
// block holds ##BLOCKS= blocks of its own (##BLOCK_ID=), and every block
// with a spectrum is one sample, named after its ##TITLE= (UTF-8, else
// Windows-1252), or after the file when the title is empty ("name",
// "name 2"... by sample). Line ends CR LF, LF or CR; a UTF-8 byte-order
// mark is skipped.
//
// The spectrum of a block is one of:
//   - ##XYDATA=(X++(Y..Y)): each line an X, then Y values in any of the
//     standard's forms, mixed as they come: AFFN (numbers separated by
//     blanks or commas, "1.5E-3"), PAC (a sign separates: "400+12-3"), SQZ
//     (the first digit and sign in one letter: @ A-I, a-i), DIF (differences
//     to the previous Y: % J-R, j-r) and DUP (a count of the previous value
//     or difference: S-Z, s). After a line whose last value is a DIF, the
//     next line's first Y repeats the last Y (the Y check): it must be the
//     same value and adds no point. The X of each point is ##FIRSTX= plus
//     its index times (##LASTX= − ##FIRSTX=)/(##NPOINTS= − 1); each line's
//     own X (times ##XFACTOR=) must be its first point's within half a step
//     (or half an ##XFACTOR=, when that is larger), which catches lost or
//     repeated points. Without ##LASTX= or ##NPOINTS=, the line's X and
//     ##DELTAX= give the X of its points.
//   - ##XYPOINTS=(XY..XY) (and ##XYDATA=(XY..XY), as some programs write
//     it): X, Y pairs, separated by blanks, commas or semicolons.
// Y values are multiplied by ##YFACTOR= (an exact power of ten, such as
// 1E-6, divides by its inverse, so that "0.1234" and "1234" with
// YFACTOR 1E-4 read the same), X values by ##XFACTOR=. The declared
// ##FIRSTX=, ##LASTX=, ##DELTAX= and ##NPOINTS= must agree with the data.
//
// Units: ##XUNITS=NANOMETERS, or MICROMETERS (converted to nm). ##YUNITS=
// ABSORBANCE, or TRANSMITTANCE: a fraction, as the standard defines it,
// unless the label says percent ("%T", "PERCENT TRANSMITTANCE") or a value
// passes 1.5 (programs that write percentages under TRANSMITTANCE). Blocks
// in another Y unit (the VARIANCE block a diode-array program writes beside
// each spectrum) are left out when the file has a block in absorbance or
// transmittance; when it has none, the file is refused unless the caller
// says what the values are. A caller's kind applies to the blocks read
// (a forced transmittance is in percent unless the block's unit says
// otherwise). Blocks without a spectrum (a LINK block's own header, a
// structure) are left out; a file with no spectrum at all is refused with
// the first reason a block was left out for.
//
// Memory: a file holds at most 10 million points, however its DUP counts
// repeat them; a table's room is reserved from ##NPOINTS= only within what
// the bytes left and that limit allow.
//
// Refusals, as platform::Error («F» the file, N the line):
//   «F», línea N: etiqueta sin «=» (##X)
//   «F», línea N: ##TITLE= dentro del bloque de la línea M, que no tiene ##END=
//   «F», línea N: ##END= sin bloque que cerrar
//   «F», línea N: el bloque «T» no termina con ##END=        (N its first line)
//   «F», línea N: ##BLOCKS= dice 3 bloques y hay 2
//   «F», línea N: ##XFACTOR= no es un número («x»)          (any numeric label)
//   «F», línea N: ##YFACTOR= no puede ser 0
//   «F», línea N: ##NPOINTS= no es un número de puntos («x»)
//   «F», línea N: ##XYDATA= con variables «(X++(R..R))»; ZINTRA lee (X++(Y..Y)) y (XY..XY)
//   «F», línea N: tabla de picos, no un espectro
//   «F», línea N: datos en ##NTUPLES=, que ZINTRA no lee
//   «F», línea N: la línea no empieza con la X
//   «F», línea N: «c» no es un número ni una cifra comprimida
//   «F», línea N: «c» no es un número                       ((XY..XY), or a decimal in a compressed value)
//   «F», línea N: el bloque ya tiene datos en la línea M       (a second table in one block)
//   «F», línea N: valor desconocido («?»)
//   «F», línea N: número demasiado largo
//   «F», línea N: la línea empieza con una diferencia (DIF) en lugar de un valor
//   «F», línea N: repetición (DUP) sin valor que repetir
//   «F», línea N: el valor de comprobación (y) no coincide con el último de la línea anterior (y)
//   «F», línea N: la X de la línea (x) no es la de su primer punto (x)
//   «F», línea N: falta la Y del último punto
//   «F», línea N: ##NPOINTS= dice 401 puntos y los datos tienen 400
//   «F», línea N: ##DELTAX= (d) no concuerda con ##FIRSTX=, ##LASTX= y ##NPOINTS= (paso p)
//   «F», línea N: ##FIRSTX= (f) no es la X del primer punto (x)
//   «F», línea N: ##LASTX= (l) no es la X del último punto (x)
//   «F», línea N: faltan ##FIRSTX=, ##LASTX= y ##NPOINTS= (o ##DELTAX=) para dar la X de cada punto
//   «F», línea N: el eje X está en cm-1 (número de onda); ZINTRA necesita nm
//   «F», línea N: el eje X está en «HZ»; ZINTRA necesita nm
//   «F», línea N: falta ##XUNITS= (ZINTRA necesita el eje X en nm)
//   «F», línea N: el eje Y está en «VARIANCE»; ZINTRA necesita absorbancia o
//       transmitancia (elija qué son los valores)
//   «F», línea N: falta ##YUNITS= (elija qué son los valores)
//   «F», línea N: más de 10 millones de puntos
//   «F»: no contiene ningún espectro (##XYDATA= o ##XYPOINTS=)
// The unit refusals name the line of the block's data label (##XYDATA=).

#include "spectra/spectrum.h"

#include <string>
#include <string_view>
#include <vector>

namespace spectra {

// The first line that is not blank (nor a "$$" comment) begins with
// ##TITLE=, or the "##" lines it begins include ##JCAMP-DX=.
bool isJcampDx(std::string_view bytes);

// One block's spectrum as the file holds it: X in the file's unit and Y in
// its own, both times their factors, before the unit rules.
struct JcampBlock
{
    std::string title;
    std::string xUnits; // as written, trimmed: "NANOMETERS", "1/CM"; empty when missing
    std::string yUnits;
    int dataLine = 0; // the line of ##XYDATA= or ##XYPOINTS=
    RawSpectrum spectrum; // name empty, scale Absorbance, X in xUnits
    // For a block whose data is not a spectrum (a peak table, NTUPLES): the
    // refusal's text, and no points.
    std::string leftOut;
};
std::vector<JcampBlock> parseJcampDx(std::string_view bytes, const std::string &file);

// The samples of a JCAMP-DX file, with the unit rules applied.
std::vector<RawSpectrum> readJcampDx(std::string_view bytes, const std::string &file,
                                     std::string_view baseName, ValueKind kind);

} // namespace spectra
