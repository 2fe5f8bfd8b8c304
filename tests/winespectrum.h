#pragma once
// A made-up wine's absorbance spectrum for the blend trials' tests and
// benchmarks: a red band at 520 nm, a yellow slope towards 380 nm and a blue
// shoulder at 620 nm, each with its own weight, from 380 to 780 nm every
// `step` nm.

#include "spectra/spectrum.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace testwines {

inline spectra::Spectrum wine(const std::string &name, double red, double yellow, double blue,
                              double step = 5)
{
    spectra::Spectrum s;
    s.name = name;
    std::vector<double> wavelengths;
    for (double nm = 380; nm <= 780 + 1e-9; nm += step) {
        wavelengths.push_back(nm);
        s.absorbances.push_back(red * std::exp(-std::pow((nm - 520) / 55, 2))
                                + yellow * std::exp(-(nm - 380) / 70)
                                + blue * std::exp(-std::pow((nm - 620) / 60, 2)) + 0.01);
    }
    s.wavelengths = std::make_shared<const std::vector<double>>(std::move(wavelengths));
    return s;
}

} // namespace testwines
