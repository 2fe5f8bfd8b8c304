// Writes the two inputs bench/time_spectrumcommands.py times: a
// tab-separated export of 10,000 spectra × 401 points (380 to 780 nm at
// 1 nm, four decimals, a wine-like curve of its own depth each, as
// bench_spectra.cpp draws them), and a GRAMS SPC multifile of 1,000
// subfiles × 401 points with 32-bit float Y (as bench_instrumentfiles.cpp
// writes it).
//
//   make-spectrum-inputs FOLDER   → FOLDER/espectros.txt, FOLDER/dia.spc

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

double shape(int nm)
{
    return 0.9 * std::exp(-std::pow((nm - 525) / 60.0, 2)) + 1.6 * std::exp(-(nm - 380) / 70.0) + 0.02;
}

void writeText(const std::string &path)
{
    constexpr int kSamples = 10000;
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> depth(0.05, 2.5);
    std::vector<double> depths(kSamples);
    for (double &d : depths)
        d = depth(random);
    std::string text = "nm";
    for (int s = 1; s <= kSamples; ++s)
        text += "\tVino " + std::to_string(s);
    text += "\n";
    char cell[32];
    for (int nm = 380; nm <= 780; ++nm) {
        text += std::to_string(nm);
        const double curve = shape(nm);
        for (const double d : depths) {
            std::snprintf(cell, sizeof cell, "\t%.4f", d * curve);
            text += cell;
        }
        text += "\n";
    }
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

void writeGrams(const std::string &path)
{
    constexpr int kSubfiles = 1000, kPoints = 401;
    std::string bytes(512, '\0');
    bytes[0] = 0x04; // multifile
    bytes[1] = 0x4B; // new format, little-endian
    bytes[3] = char(-128); // float Y
    const std::int32_t points = kPoints, subfiles = kSubfiles;
    const double first = 380, last = 780;
    std::memcpy(&bytes[4], &points, 4);
    std::memcpy(&bytes[8], &first, 8);
    std::memcpy(&bytes[16], &last, 8);
    std::memcpy(&bytes[24], &subfiles, 4);
    bytes[28] = 3; // nm
    bytes[29] = 2; // absorbance
    for (int s = 0; s < kSubfiles; ++s) {
        std::string subheader(32, '\0');
        subheader[1] = char(-128);
        bytes += subheader;
        const double depth = 0.05 + 2.45 * s / kSubfiles;
        for (int i = 0; i < kPoints; ++i) {
            const float value = float(depth * (0.9 * std::exp(-std::pow((380 + i - 525) / 60.0, 2)) + 0.02));
            char raw[4];
            std::memcpy(raw, &value, 4);
            bytes.append(raw, 4);
        }
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("uso: make-spectrum-inputs CARPETA\n", stderr);
        return 2;
    }
    writeText(std::string(argv[1]) + "/espectros.txt");
    writeGrams(std::string(argv[1]) + "/dia.spc");
    return 0;
}
