#pragma once
// zintra-calc --blend: a blend trial on the wines of a spectrum file
// (blend/mixture.h, blend/solver.h).
//
//   zintra-calc --blend --spectra FILE [--path MM] [--reference-path MM]
//               [--absorbance | --transmittance]
//               [--target NAME | --target-lab L/a/b]
//               [--limit NAME=MIN:MAX]... | --mix NAME=PCT,NAME=PCT,...
//
// With a target and no --mix it searches the proportions that come closest
// to the target; --mix predicts the blend of the proportions given (wines
// not named are at 0 %; a target is optional). --target NAME takes a sample
// of the file as the target, which is then not one of the blend's wines;
// --target-lab takes L*, a*, b* separated by slashes, with a point or a
// comma. --limit bounds a wine's share in % (MIN or MAX may be left empty
// for 0 and 100), and may be repeated for other wines (one --limit per
// wine: a second one for the same wine is refused). PCT and the limits take a point or a
// comma; in --mix a piece without "=" after a comma is the previous
// number's decimals ("A=50,5,B=49,5"). A name holding a comma (or an "=")
// is written between double quotes in --mix and --limit
// ("\"Tinto, joven\"=60,Rosado=40"); a name cannot hold a double quote.
//
// Output, tab-separated: one line per wine of the blend (the file's samples
// but the target, in file order) with its name and its percentage with two
// decimals and a decimal point; then "Mezcla", the eight cells of the
// blend's colour as zintra-calc's batch mode prints them, and ΔE00 to the
// target with two decimals (an empty cell without a target), and, when a
// wine's spectrum entered by the abridged rule (blend/mixture.h), one more
// cell "abreviado 400-700" with the range every wine covers. When the best
// blend is further than ΔE00 1.00 from the target, standard error says how
// close it comes and which limit holds it back; the exit code stays 0.
// Exit 1, with a Spanish message on standard error and nothing on standard
// output, for input refused: a file the reader refuses, a spectrum allowing
// neither a colour nor the four wavelengths, two samples of one name, an unknown
// wine or target, a target no colour can be (blend/trial.h), a wine named
// twice in --mix or --limit, proportions that do not add up to 100 %, limits
// that no blend can meet. Exit 2 for a usage error.

#include <cstdio>
#include <span>
#include <string_view>

namespace tools {

// The part of zintra-calc --help about blends.
extern const char kBlendHelp[];

// True when the arguments ask for a blend trial (a --blend before any "--").
bool wantsBlend(std::span<const std::string_view> arguments);

int runBlendCalc(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

} // namespace tools
