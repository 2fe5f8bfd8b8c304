#pragma once
// zintra-calc --spectra --write-jcamp FILE ARCHIVOS...: the spectrum files'
// samples, as the Espectros window reads them (spectra/reader.h, after the
// common checks: absorbances at the measured path, ascending nm), written
// into FILE as JCAMP-DX (spectra/jcampwriter.h) instead of their colours.
//
// All or nothing: every file is read first; a refused file is said on
// standard error ("zintra-calc: «F», línea N: ...") and nothing is written,
// exit code 1; so is a sample the format cannot hold (an infinite
// absorbance). FILE is replaced only once it is complete; when it cannot be
// written the message says why and the exit code is 2. Nothing goes to
// standard output; 0 when FILE holds every sample.

#include "spectra/spectrum.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

int runWriteJcamp(const std::string &target, const std::vector<std::string> &files, spectra::ValueKind kind,
                  std::FILE *err);

} // namespace tools
