// The floor for `zintra-calc --spectra FILE` on a tab-separated export
// (a header "nm" and one name per sample, then a row per wavelength at 1 nm
// from 380 to 780 nm): the whole file read, every number parsed with
// std::from_chars, each sample's 81 points of the 5 nm grid taken and its
// colour computed by the same full-spectrum sums (spectra::colourFromGrid)
// and cell formats, and printed as zintra-calc prints it. No layout
// detection, no checks, no messages: what is left when a program does only
// the arithmetic. Used by bench/time_spectrumcommands.py.
//
//   spectra-peer FILE

#include "colour/formatocelda.h"
#include "spectra/fullspectrum.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("uso: spectra-peer ARCHIVO\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char *at = bytes.data(), *const end = at + bytes.size();
    const char *const headerEnd = std::find(at, end, '\n');
    std::vector<std::string_view> names;
    for (const char *cell = std::find(at, headerEnd, '\t'); cell < headerEnd;) {
        const char *const next = std::find(cell + 1, headerEnd, '\t');
        names.emplace_back(cell + 1, std::size_t(next - cell - 1));
        cell = next;
    }
    at = headerEnd + 1;
    // Every value, by row: rows × samples.
    std::vector<double> nm, values;
    values.reserve(names.size() * 401);
    while (at < end) {
        double value = 0;
        at = std::from_chars(at, end, value).ptr;
        nm.push_back(value);
        for (std::size_t s = 0; s < names.size(); ++s) {
            at = std::from_chars(at + 1, end, value).ptr; // past the tab
            values.push_back(value);
        }
        at = std::find(at, end, '\n') + 1;
    }
    std::vector<std::size_t> gridRows;
    for (std::size_t row = 0; row < nm.size(); ++row)
        if (nm[row] >= spectra::kFirstWavelength && nm[row] <= spectra::kLastWavelength
            && int(nm[row]) % spectra::kWavelengthStep == 0)
            gridRows.push_back(row);
    if (gridRows.size() != spectra::kPoints) {
        std::fputs("spectra-peer: el archivo no cubre de 380 a 780 nm cada 5 nm\n", stderr);
        return 1;
    }
    std::string out;
    for (std::size_t s = 0; s < names.size(); ++s) {
        spectra::Grid grid;
        for (std::size_t i = 0; i < spectra::kPoints; ++i)
            grid[i] = values[gridRows[i] * names.size() + s];
        out.append(names[s]);
        out.push_back('\t');
        colour::appendCeldasResultado(out, spectra::colourFromGrid(grid, 1.0));
        out += "\t\n"; // the method's cell, empty for the full spectrum
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
