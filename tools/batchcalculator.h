#pragma once
// zintra-calc: the Calculate command for many samples at once.
//
// Input, from the files named or from standard input: one sample a line,
// seven fields separated by tabs or semicolons (so that the comma can be the
// decimal separator): name, wine type, path length, A450, A520, A570, A630.
// The wine type is "tinto" or "rosado" (reference 2 mm) or "blanco" or
// "brandy" (reference 10 mm), in any letter case, blanks around it allowed.
// The other fields go to the window's checks and conversions exactly as
// typed. Empty lines, lines of blanks and lines beginning with "#" are
// skipped; a final CR (files written on Windows) and a UTF-8 byte-order mark
// at the start of a file are ignored.
//
// Output, one line per sample on standard output: the label (the name) and
// the eight cells X, Y, Z, L*, C*, h*, a*, b* as the results table shows
// them, tab-separated; for a sample the window refuses, the name, a tab and
// what the window would show: the question for the first missing field
// ("¿Absorbancia a 520 nm?") or the error box's text, with its period
// ("'1,5' is not a valid integer value."). A line with the wrong number of
// fields, an unknown wine type or more than kMaxLineBytes bytes gets a
// message on standard error naming the file and line, and nothing on
// standard output.
//
// Exit code: 0 when every sample was computed, 1 when some sample or line
// was refused (the others are still written), 2 for a usage error, a file
// that cannot be read, an output that cannot be written, or a --reference
// sample that is missing or refused (tools/referencecolumns.h). The first
// failed write (a full disk, a reader that has gone) ends the run: nothing
// more is computed. A NUL byte in a name or a message is written as \0 (see
// tools/options.h, the same rule as --spectra), so that nothing after it is
// lost. A file that is not a regular file (a FIFO, a device) is refused
// without being waited on; standard input may be a pipe.
//
// It streams: input is read in blocks and output written in blocks, so its
// memory stays the same however long the input.

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace tools {

inline constexpr int kAllComputed = 0;
inline constexpr int kSomeRefused = 1;
inline constexpr int kUsageError = 2;

inline constexpr std::size_t kMaxLineBytes = 65536;

// Runs zintra-calc on its arguments (without the program's name); standard
// input, output and error are the streams given. Returns the exit code.
int runZintraCalc(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out, std::FILE *err);

} // namespace tools
