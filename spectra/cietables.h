#pragma once
// The CIE tables of the full-spectrum method, on its 81 wavelengths 380,
// 385, ..., 780 nm: the relative spectral power of illuminant D65 (1 at
// 560 nm) and the CIE 1964 10° colour-matching functions x̄, ȳ, z̄. The
// build makes the data from colord-data's CGATS files (see
// spectra/cietables_gen.cpp); nothing is read at run time.

#include <array>
#include <cstddef>

namespace spectra {

inline constexpr int kFirstWavelength = 380; // nm
inline constexpr int kLastWavelength = 780; // nm
inline constexpr int kWavelengthStep = 5; // nm
inline constexpr std::size_t kPoints = (kLastWavelength - kFirstWavelength) / kWavelengthStep + 1; // 81

struct CieTables
{
    std::array<double, kPoints> d65, xBar, yBar, zBar;
};

extern const CieTables kCieTables;

} // namespace spectra
