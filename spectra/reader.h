#pragma once
// The one entry point for spectrum files: the window and zintra-calc read
// through here. It tells the CGATS files by their extension (.sp, .ti3,
// .it8, .cgats; see spectra/cgats.h) and recognises every other file's text
// layout itself (spectra/textlayout.h), then checks each sample
// (spectra/spectrum.h). A file yields its samples in file order, or raises
// platform::Error and yields nothing. Before reading, besides the layouts'
// and the samples' own refusals:
//   «F» es una carpeta
//   «F»: no es un archivo normal      (a FIFO, a device: never opened to read)
//   «F»: el archivo pasa de 64 MiB
//   «F»: el archivo está vacío
//   No se puede abrir «F»: <the system's reason>
// The file is read once (platform/regularfile.h), CGATS files included.
// `file` is the name as given; the samples without a name of their own are
// named after it (without folder and extension).

#include "spectra/spectrum.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spectra {

inline constexpr std::int64_t kMaxFileBytes = std::int64_t(64) << 20;

std::vector<Spectrum> readSpectrumFile(const std::string &file, ValueKind kind = ValueKind::Detect);

// A text file's bytes, already read (no CGATS).
std::vector<Spectrum> readSpectrumText(std::string_view bytes, const std::string &file,
                                       ValueKind kind = ValueKind::Detect);

// A CGATS file's bytes, already read.
std::vector<Spectrum> readCgatsBytes(std::string_view bytes, const std::string &file,
                                     ValueKind kind = ValueKind::Detect);

// "vinos/rioja.2024.csv" → "rioja.2024".
std::string baseNameOf(const std::string &file);

} // namespace spectra
