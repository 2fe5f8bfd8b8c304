#pragma once
// zintra-calc --watch: an instrument's folder watched from the command line
// (spectra/folderwatch.h), each new spectrum file read and computed as
// --spectra computes it, until the program is stopped.
//
//   zintra-calc --watch FOLDER [--record] [--database URI] [--path MM]
//               [--reference-path MM] [--absorbance | --transmittance]
//
// One line per file read, on standard output, flushed at once:
//   <local time, 2027-01-05T10:15:02>\t<file name>\t<reader>\t<summary>
// the summary being spectra::computedSummary's. A refused file:
//   zintra-calc: <time>\t<file name>\t<the reader's message>
// on standard error. The files already in the folder the first time it is
// watched are not read (folderwatch.h says why); their number is said on
// standard error. What was read is kept in zintra-calc's own state file
// for the folder (AppLocalDataLocation/vigilancia/zintra-calc-….txt), apart
// from the window's, so that a later run reads only what came meanwhile.
// With --record every computed sample is recorded as --spectra --record
// records it, committed before its line is printed.
//
// SIGINT or SIGTERM ends the watch: what is pending is committed and the
// exit code is 0 (2 when some sample went to no history or to a rescue
// file). Usage errors, a folder that is not one, a history that cannot be
// opened: exit 2 at once.

#include <cstdio>
#include <span>
#include <string_view>

namespace tools {

extern const char kWatchHelp[];

// True when the arguments ask for the watch (a --watch before any "--").
bool wantsWatch(std::span<const std::string_view> arguments);

int runWatchCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

} // namespace tools
