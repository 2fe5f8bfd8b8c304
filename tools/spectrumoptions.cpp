#include "tools/spectrumoptions.h"

#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "tools/options.h"

namespace tools {

bool takeSpectrumOption(std::span<const std::string_view> arguments, std::size_t &i, SpectrumOptions &options,
                        std::string &problem)
{
    const std::string_view argument = arguments[i];
    if (argument == "--absorbance" || argument == "--transmittance") {
        (argument == "--absorbance" ? options.absorbance : options.transmittance) = true;
        return true;
    }
    for (const std::string_view name : {std::string_view("--path"), std::string_view("--reference-path")}) {
        const TakenOption taken = takeOption(arguments, i, name);
        if (!taken.matched)
            continue;
        if (!taken.value) {
            problem = "falta el valor de " + std::string(name);
            return true;
        }
        try {
            (name == "--path" ? options.path : options.referencePath) = spectra::parsePath(*taken.value);
        } catch (const platform::Error &error) {
            problem = std::string(name) + ": " + error.text();
        }
        return true;
    }
    return false;
}

std::string finishSpectrumOptions(SpectrumOptions &options)
{
    if (options.absorbance && options.transmittance)
        return "--absorbance y --transmittance se excluyen";
    options.kind = options.absorbance ? spectra::ValueKind::Absorbance
        : options.transmittance       ? spectra::ValueKind::Transmittance
                                      : spectra::ValueKind::Detect;
    return {};
}

} // namespace tools
