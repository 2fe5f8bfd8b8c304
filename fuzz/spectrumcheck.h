#pragma once
// What every spectrum that passed the common checks (spectra/spectrum.h)
// must be, whatever bytes it came from: as many absorbances as wavelengths,
// at least one point, wavelengths strictly ascending, absorbances no lower
// than the baseline noise floor and never NaN (+inf for an opaque point);
// and, where its wavelengths allow a colour (spectra/methods.h), finite
// coordinates by that method.

#include "spectra/fullspectrum.h"
#include "spectra/methods.h"
#include "spectra/spectrum.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace fuzzing {

inline void checkFinishedSpectra(const std::vector<spectra::Spectrum> &read)
{
    if (read.empty())
        std::abort();
    for (const spectra::Spectrum &s : read) {
        const std::vector<double> &nm = *s.wavelengths;
        if (nm.size() != s.absorbances.size() || nm.empty())
            std::abort();
        for (std::size_t i = 0; i < nm.size(); ++i)
            if ((i > 0 && !(nm[i] > nm[i - 1])) || !(s.absorbances[i] >= spectra::kNoiseFloor))
                std::abort();
        const spectra::Methods methods = spectra::methodsOf(s);
        if (!methods.hasColour())
            continue;
        const colour::Coordenadas c = spectra::allowedColour(s, methods, 10, 2);
        for (const double value : colour::enOrdenDeColumnas(c))
            if (!std::isfinite(value))
                std::abort();
    }
}

} // namespace fuzzing
