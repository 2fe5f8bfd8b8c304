#pragma once
// The text of a number in a result cell of the results table.
//
// FormatoCelda(valor, precision, decimales) first writes the value exactly
// with 18 significant digits (rounded to nearest, ties to even), then cuts
// that digit string after at most `precision` significant digits and at most
// `decimales` digits after the point, whichever leaves fewer, rounding half
// up at the cut (away from zero for the value). The text is a minus sign for
// a negative value, the integer part ("0" below 1, no thousands separators),
// a full stop and exactly `decimales` digits, completed with zeros:
//   FormatoCelda(0.125, 4, 2) == "0.13"   (half up, not to even)
//   FormatoCelda(9.96, 3, 1)  == "10.0"   (the carry adds a digit)
//   FormatoCelda(123.456, 5, 3) == "123.460" (precision keeps two decimals)
// A value that rounds to zero keeps its minus sign only when it is at least
// one tenth of the last decimal place: with two decimals -0.004 gives "-0.00"
// and -0.0004 gives "0.00". A value whose integer part, after rounding, has
// more digits than `precision` is written in exponent form: the first digit,
// a full stop and the further digits (at most precision - 1, trailing zeros
// dropped; no full stop when none remain), "E" and the exponent without plus
// sign or leading zeros: FormatoCelda(123456.7, 5, 3) == "1.2346E5",
// FormatoCelda(1000, 3, 1) == "1E3".
// The decimal separator is the full stop whatever the machine's locale.
// precision is taken in 1..18 and decimales in 0..18 (values outside are
// brought to the nearest end); non-finite values give "NAN", "INF", "-INF".

#include "colour/coordinates.h"

#include <array>
#include <cstddef>
#include <string>

namespace colour {

std::string FormatoCelda(long double valor, int precision, int decimales);
std::string FormatoCelda(double valor, int precision, int decimales);

// The same text written into `buffer` without allocating; returns its length
// (at most kCellTextCapacity, no terminating zero).
inline constexpr std::size_t kCellTextCapacity = 48;
std::size_t formatoCeldaEn(char *buffer, long double valor, int precision, int decimales);

struct ColumnFormat
{
    int precision;
    int decimales;
};

// Columns 2 to 9 of the results table: X, Y, Z, L*, C*, h*, a*, b*.
inline constexpr ColumnFormat kResultColumns[8]
    = {{5, 3}, {5, 3}, {5, 3}, {3, 1}, {4, 2}, {4, 2}, {4, 2}, {4, 2}};

// The eight cells of one sample as one text: X, Y, Z, L*, C*, h*, a*, b*
// in the formats above, `separator` between them (none before the first or
// after the last): "27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56".
// Written into `buffer`, which holds at least kResultCellsCapacity
// characters, without allocating; returns the length (no terminating zero).
inline constexpr std::size_t kResultCellsCapacity = 8 * kCellTextCapacity + 7;
std::size_t celdasResultadoEn(char *buffer, const Coordenadas &coordenadas, char separator);

// The same text for values known only to within a bound each (in the same
// order), written only when every value within its bound has the same
// cell; returns 0, with the buffer's content undefined, when one might not
// (its value within its bound of a rounding boundary or of 0, an infinite
// bound) or when a cell would take the exponent form.
std::size_t celdasResultadoAcotadasEn(char *buffer, const std::array<double, 8> &valores,
                                      const std::array<double, 8> &cotas, char separator);

// The same text appended to `out` in one piece: zintra-calc's output lines
// grow in a buffer kept from line to line, so no line allocates.
void appendCeldasResultado(std::string &out, const Coordenadas &coordenadas, char separator = '\t');

// The eight cell texts of columns 2 to 9 for one sample, in that order (the
// results table's cells, one string each).
std::array<std::string, 8> celdasResultado(const Coordenadas &coordenadas);

} // namespace colour
