#pragma once
// One sample's spectrum as the readers hand it over, and the checks every
// spectrum passes whatever its file's layout.
//
// A reader collects each sample's points in file order with the line each
// came from (RawSpectrum); finishSpectra() then checks them and gives each
// sample's absorbances at the measured path on ascending wavelengths. Its
// refusals raise platform::Error with a Spanish text that names the file and
// the line (CGATS files, which have no lines for us, name the sample):
//   «F», línea N: longitud de onda no válida (T)
//   «F», línea N: longitud de onda repetida (400 nm)
//   «F», línea N: longitud de onda fuera de orden (395 nm tras 400 nm)
//   «F», línea N: salto de 20 nm entre 400 y 420 nm (el máximo es 10 nm)
//   «F», línea N: absorbancia negativa (-0.01)
//   «F», línea N: absorbancia no finita (inf)
//   «F», línea N: transmitancia fuera de 0–100 % (120)
//   «F»: la muestra «S» no cubre de 380 a 780 nm (va de 400 a 700 nm)
// Wavelengths run either up or down, as the first two points say; the step
// may change but never exceed 10 nm where it touches 380–780 nm (gaps
// outside do not reach the computation and are accepted). A transmittance T
// becomes the absorbance −log10 T, so T = 0 gives an infinite absorbance
// (an opaque sample: T = 0 at any path).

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
    std::vector<double> absorbances; // at the measured path, >= 0 (+inf for T = 0)
    // What the file's values were read as (Absorbance or Transmittance), for
    // the window to show which kind the reader took.
    ValueKind readAs = ValueKind::Absorbance;
    FileReader reader = FileReader::Text; // set by spectra/reader.h
};

// A file's samples, in order; the first refusal ends the file.
std::vector<Spectrum> finishSpectra(std::vector<RawSpectrum> raw, const std::string &file);

// "«F»" and "«F», línea N", the head of every message about a file.
std::string fileTag(const std::string &file);
std::string lineTag(const std::string &file, int line);
// A number as the messages show it: at most four significant digits with
// the decimal comma (platform::messageNumber).
std::string numberText(double value);

} // namespace spectra
