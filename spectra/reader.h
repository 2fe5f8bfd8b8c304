#pragma once
// The one entry point for spectrum files: the window and zintra-calc read
// through here. It tells the instruments' own files by their content: a
// GRAMS SPC file (spectra/gramsspc.h), a JASCO .jws in its plain container
// (spectra/jascojws.h), and an OLE2 compound document holding a Shimadzu
// UVProbe .spc (spectra/shimadzuspc.h) or a JASCO .jws; JCAMP-DX files
// (spectra/jcampdx.h, their first line ##TITLE=); then the CGATS files
// by their extension (.sp, .ti3, .it8, .cgats; see spectra/cgats.h); every
// other file goes to the text reader, which recognises its layout itself
// (spectra/textlayout.h), with its own messages. Then it checks each sample
// (spectra/spectrum.h). A file yields its samples in file order, or raises
// platform::Error and yields nothing. A compound document of neither
// instrument:
//   «F»: documento compuesto (OLE2) que no es de Shimadzu ni de JASCO
// Before reading, besides the readers' and the samples' own refusals:
//   «F» es una carpeta
//   «F»: no es un archivo normal      (a FIFO, a device: never opened to read)
//   «F»: el archivo pasa de 64 MiB
//   «F»: el archivo está vacío
//   No se puede abrir «F»: <the system's reason, platform/systemerror.h: «no existe»...>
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

// "texto", "CGATS", "GRAMS SPC", "Shimadzu UVProbe", "JASCO Spectra Manager",
// "JCAMP-DX".
std::string readerName(FileReader reader);

// A file as it was read: its samples before the checks of
// spectra/spectrum.h (in the file's order and unit), the reader that took
// it, and the SHA-256 of the very bytes that were read, in hexadecimal
// (empty with Fingerprint::Skip: a reader whose samples are not recorded
// has no use for it, and hashing a large file costs as much as reading it).
enum class Fingerprint { Take, Skip };
struct ReadFile
{
    std::vector<RawSpectrum> samples;
    FileReader reader = FileReader::Text;
    std::string sha256;
};
ReadFile readRawSpectrumFile(const std::string &file, ValueKind kind = ValueKind::Detect,
                             Fingerprint fingerprint = Fingerprint::Take);
// The same for bytes already read (the SHA-256 is left empty).
ReadFile readRawSpectrumBytes(std::string_view bytes, const std::string &file, ValueKind kind);

// readSpectrumFile, telling also which reader took the file and the bytes'
// SHA-256.
struct SpectrumFile
{
    std::vector<Spectrum> spectra;
    FileReader reader = FileReader::Text;
    std::string sha256;
};
SpectrumFile readSpectrumFileWithSource(const std::string &file, ValueKind kind = ValueKind::Detect);

// A text file's bytes, already read (no CGATS).
std::vector<Spectrum> readSpectrumText(std::string_view bytes, const std::string &file,
                                       ValueKind kind = ValueKind::Detect);

// A CGATS file's bytes, already read.
std::vector<Spectrum> readCgatsBytes(std::string_view bytes, const std::string &file,
                                     ValueKind kind = ValueKind::Detect);

// "vinos/rioja.2024.csv" → "rioja.2024".
std::string baseNameOf(const std::string &file);

} // namespace spectra
