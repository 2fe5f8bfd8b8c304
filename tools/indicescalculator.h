#pragma once
// zintra-calc --indices: the colour intensity, shade and composition
// (colour/indices.h) of many samples at once, with the checks and
// conversions of the "Intensidad y tonalidad (OIV)" window.
//
// Input, as for the absorbance lines (tools/batchcalculator.h: files or
// standard input, tabs or semicolons, comments, blank lines, CR, byte-order
// mark, line length): one sample a line, five or six fields,
//   name; path (mm, whole); A420; A520; A620[; dilution]
// An empty or absent dilution is 1 (undiluted). A line with another number
// of fields is refused on standard error with its file and line:
//   "hay 4 campos; se esperan 5 o 6: nombre, espesor, A420, A520, A620 y, si la hay, la dilución"
//
// Output, one line per sample: the name, then IC, tonalidad, % amarillo,
// % rojo, % azul and dA%, tab-separated, with a decimal point: three
// decimals for IC and tonalidad, one for the percentages (N for all with
// --precision N). An undefined figure (A520 = 0, IC = 0) is an empty cell.
// A sample the window refuses gets, as an absorbance line, the name, a tab
// and the window's question or error text with its period. Readings outside
// 0.3–0.7 are computed as any other (the window flags them).
//
// zintra-calc --spectra ... --indices appends the same six cells to every
// spectrum's row, from its readings at 420, 520 and 620 nm in the measured
// path (--path), undiluted.

#include "colour/indices.h"

#include <span>
#include <string>
#include <string_view>

namespace tools {

// The part of zintra-calc --help about --indices.
extern const char kIndicesHelp[];

// True when the arguments ask for --indices (before any "--").
bool wantsIndices(std::span<const std::string_view> arguments);

struct IndicesLine
{
    enum class Kind { Skipped, Sample, Refused };
    Kind kind = Kind::Skipped;
    std::string_view name; // a view into the line given
    colour::IndicesTexts texts;
    std::string problem; // why a refused line was refused
};

// `line` is one line without its line feed.
IndicesLine parseIndicesLine(std::string_view line);

// Appends the six cells, each after a tab. precision < 0: three decimals
// for IC and tonalidad, one for the rest; else that many for all.
void appendIndicesCells(std::string &out, const colour::ColourIndices &indices, int precision);

} // namespace tools
