#pragma once
// zintra-calc --read-spectrum [--absorbance | --transmittance] FILE: what
// the spectrum readers read from a file (spectra/reader.h), as tab-separated
// text, to turn an instrument's file into a spreadsheet or to check a reader.
// The two options force what the values are, as with --spectra
// (spectra::ValueKind): an instrument's file whose Y is in another unit is
// then read too.
//
// Output: a header line "nm", then a tab and each sample's name; then one
// line per wavelength of any sample, ascending, the wavelength then each
// sample's absorbance there (converted from a transmittance where the file
// holds one: −log10 T), empty where the sample has no value at that
// wavelength. Numbers are written in the shortest form that reads back
// exactly (std::to_chars). Nothing is checked beyond what the reader itself
// refuses: the range 380–780 nm and the signs are the colour computation's
// business, not this command's.
//
// Exit code: 0; 1 for a file that cannot be read, with its Spanish message
// naming the file on standard error ("zintra-calc: «F»: ..."); 2 for a usage
// error (no file, two files, an unknown option, both kinds forced) or an
// output that cannot be written.

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spectra {
struct RawSpectrum;
}

namespace tools {

extern const char kReadSpectrumHelp[];

// True when the arguments ask for this mode (a --read-spectrum before any "--").
bool wantsReadSpectrum(std::span<const std::string_view> arguments);

int runReadSpectrum(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

// The table the command writes, for samples as a reader gave them from
// `file`. It keeps each sample's points once (memory linear in the file's
// points) and lays out the rows as it writes them: a file of samples on
// different wavelengths (one-point subfiles of a GRAMS XYXY file) has a
// row per wavelength of any sample, a cell per sample in each, so the text
// grows as the square of the samples and is never held whole. Samples that
// share one wavelength axis in strict order, up or down (the instruments'
// usual files), are laid out from their own values; only other files are
// gathered into cells sorted by wavelength.
class SpectrumTable
{
public:
    SpectrumTable() = default;
    // Raises platform::Error for a wavelength that is NaN, which has no
    // place among the rows (before anything is written).
    SpectrumTable(std::vector<spectra::RawSpectrum> samples, const std::string &file);

    // Writes the table to `out` a block at a time; false when a write fails.
    bool write(std::FILE *out) const;
    // The whole table as one text, for small tables (the tests).
    std::string text() const;

private:
    template<typename Sink> void layOut(Sink &&sink) const;

    struct Cell
    {
        double nm;
        std::size_t sample;
        double absorbance;
    };
    template<typename Sink> void layOutShared(Sink &&sink) const;

    std::vector<std::string> m_names;
    std::vector<Cell> m_cells; // by wavelength, each wavelength's by sample, as read
    // The samples on one axis in strict order (m_cells is empty then), and
    // whether that axis runs downwards.
    std::vector<spectra::RawSpectrum> m_shared;
    bool m_descending = false;
};

SpectrumTable spectrumTable(std::vector<spectra::RawSpectrum> samples, const std::string &file);

} // namespace tools
