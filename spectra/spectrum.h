#pragma once
// One sample's spectrum as the readers hand it over, and the checks every
// spectrum passes whatever its file's layout.
//
// A reader collects each sample's points in file order with the line each
// came from (RawSpectrum); finishSpectra() then checks them and gives each
// sample's absorbances at the measured path on ascending wavelengths.
//
// Only the structure and the values are checked here; which colour methods
// the wavelengths allow (range, steps) is spectra/methods.h's business, so
// that a 400–700 nm scan still reaches the methods it can.
//   - wavelengths running down are turned; wavelengths in no order are
//     sorted, with a note on the spectrum;
//   - absorbances from -0.01 A up to 0 (transmittances up to 100·10^0.01 =
//     102.33 %, or 1.0233) are baseline noise: kept as measured, with a note;
//   - transmittances from -0.1 % (-0.001) up to 0 are the detector's noise
//     around an opaque band: taken as 0, with a note;
//   - T = 0 gives an infinite absorbance (an opaque sample at any path).
// Every problem of every sample is gathered into one platform::Error, one
// line each, naming the file and the line (CGATS files, which have no lines
// for us, name the sample), how many more points share it, and what to do:
//   «F», línea N: longitud de onda no válida (T) — <what to do>
//   «F», línea N: longitud de onda repetida (400 nm) — …
//   «F», línea N: absorbancia no finita (inf) — …
//   «F», línea N: absorbancia negativa (-0,5), más allá del ruido de la
//       línea base (-0,01) y 3 puntos más — …
//   «F», línea N: transmitancia fuera de 0–100 % (120) — …
//   «F»: la muestra «S» no tiene puntos — …
// Lines in a row with the same advice give it once, after the last of them.
// After the first kMaxListedProblems lines: "y N problemas más".

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace spectra {

// What the values are: told by the caller or left to the file's headers.
enum class ValueKind { Detect, Absorbance, Transmittance };

// Which reader took a file (spectra/reader.h names them), for the history.
enum class FileReader { Text, Cgats, Grams, Shimadzu, Jasco, Jcamp };

// How a reader found the values of one sample written.
enum class Scale { Absorbance, PercentTransmittance, FractionTransmittance };

struct RawSpectrum
{
    std::string name;
    Scale scale = Scale::Absorbance;
    // nm, file order; the samples of one wavelength column share it.
    std::shared_ptr<const std::vector<double>> wavelengths;
    std::vector<double> values; // file order
    // The line of each point (1-based); null for files without lines.
    std::shared_ptr<const std::vector<int>> lines;
};

struct Spectrum
{
    std::string name; // editable by the user
    std::string file; // the file as it was named
    // nm, strictly ascending, never null; shared by the samples of a file
    // that have the same wavelengths.
    std::shared_ptr<const std::vector<double>> wavelengths;
    std::vector<double> absorbances; // at the measured path, >= -0.01 (+inf for T = 0)
    // What the file's values were read as (Absorbance or Transmittance), for
    // the window to show which kind the reader took.
    ValueKind readAs = ValueKind::Absorbance;
    FileReader reader = FileReader::Text; // set by spectra/reader.h
    // What was done to the data as read (sorted, noise kept), in Spanish,
    // for the window and the record to show.
    std::vector<std::string> notes;
};

// Baseline noise: absorbances down to this are kept as measured.
inline constexpr double kNoiseFloor = -0.01; // A
inline constexpr std::size_t kMaxListedProblems = 40;

// A file's samples, in order, or one platform::Error listing every problem.
std::vector<Spectrum> finishSpectra(std::vector<RawSpectrum> raw, const std::string &file);

// "«F»" and "«F», línea N", the head of every message about a file.
std::string fileTag(const std::string &file);
std::string lineTag(const std::string &file, int line);
// A number as the messages show it: at most four significant digits with
// the decimal comma (platform::messageNumber).
std::string numberText(double value);

} // namespace spectra
