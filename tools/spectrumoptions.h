#pragma once
// The options every spectrum mode of zintra-calc shares (--spectra,
// --watch): the paths and what the values are, read by one rule.
//
//   --path MM            the measured path (10 by default)
//   --reference-path MM  the path the colour is referred to (10 by default)
//   --absorbance         the values are absorbances
//   --transmittance      the values are transmittances in %
// Usage problems, as text for tools::usageError:
//   falta el valor de --path
//   --path: «x» no es un espesor válido
//   --absorbance y --transmittance se excluyen

#include "spectra/spectrum.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tools {

struct SpectrumOptions
{
    double path = 10; // mm
    double referencePath = 10; // mm
    spectra::ValueKind kind = spectra::ValueKind::Detect; // set by finishSpectrumOptions
    bool absorbance = false, transmittance = false;
};

// Takes arguments[i] when it is one of the options above (moving i past a
// separate value) and says so; a bad value sets `problem`.
bool takeSpectrumOption(std::span<const std::string_view> arguments, std::size_t &i, SpectrumOptions &options,
                        std::string &problem);

// Once every argument is taken: the kind the flags ask for, or the problem
// of both given (empty when none).
std::string finishSpectrumOptions(SpectrumOptions &options);

} // namespace tools
