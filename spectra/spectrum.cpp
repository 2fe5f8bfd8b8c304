#include "spectra/spectrum.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "spectra/cietables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace spectra {

namespace {

constexpr double kMaxStep = 10.0; // nm

} // namespace

std::string fileTag(const std::string &file)
{
    return "«" + file + "»";
}

std::string lineTag(const std::string &file, int line)
{
    return fileTag(file) + ", línea " + std::to_string(line);
}

std::string numberText(double value)
{
    return platform::messageNumber(value);
}

namespace {

// One sample; `ascendingKnown`, when given, is the same wavelengths as the
// sample's, already checked for an earlier sample of the file and in
// ascending order, so that only the values are left to check.
Spectrum finishSpectrum(RawSpectrum raw, const std::string &file,
                        std::shared_ptr<const std::vector<double>> ascendingKnown)
{
    if (!raw.wavelengths)
        raw.wavelengths = std::make_shared<const std::vector<double>>();
    const std::vector<double> &wavelengths = *raw.wavelengths;
    const std::size_t n = wavelengths.size();
    const auto where = [&](std::size_t i) {
        if (raw.lines)
            return lineTag(file, (*raw.lines)[i]);
        return fileTag(file) + ", muestra «" + raw.name + "»";
    };
    const auto fail = [&](std::size_t i, const std::string &problem) {
        throw platform::Error(where(i) + ": " + problem);
    };

    const bool descending = n >= 2 && wavelengths[1] < wavelengths[0];
    const auto checkWavelength = [&](std::size_t i) {
        const double nm = wavelengths[i];
        if (!std::isfinite(nm) || nm <= 0)
            fail(i, "longitud de onda no válida (" + numberText(nm) + ")");
        if (i == 0)
            return;
        const double previous = wavelengths[i - 1];
        if (nm == previous)
            fail(i, "longitud de onda repetida (" + numberText(nm) + " nm)");
        if ((nm < previous) != descending)
            fail(i,
                 "longitud de onda fuera de orden (" + numberText(nm) + " nm tras " + numberText(previous)
                     + " nm)");
        const double low = std::min(nm, previous), high = std::max(nm, previous);
        if (high - low > kMaxStep && high > kFirstWavelength && low < kLastWavelength)
            fail(i,
                 "salto de " + numberText(high - low) + " nm entre " + numberText(previous) + " y "
                     + numberText(nm) + " nm (el máximo es 10 nm)");
    };
    // Point by point, so that the first faulty line is the one named; the
    // usual sample (wavelengths already checked, absorbances all finite and
    // not negative) is told in one pass without branches and skips it.
    bool clean = false;
    if (raw.scale == Scale::Absorbance && ascendingKnown) {
        // On the high 32 bits, which vectorises: a finite value >= 0 has the
        // sign bit clear and an exponent short of all ones. (-0 fails here
        // and is accepted by the checks point by point.)
        std::uint32_t faults = 0;
        for (const double value : raw.values) {
            const auto high = std::int32_t(std::bit_cast<std::uint64_t>(value) >> 32);
            faults |= std::uint32_t(high < 0) | std::uint32_t(high >= 0x7FF00000);
        }
        clean = faults == 0;
    }
    for (std::size_t i = 0; !clean && i < n; ++i) {
        if (!ascendingKnown)
            checkWavelength(i);
        double &value = raw.values[i];
        switch (raw.scale) {
        case Scale::Absorbance:
            if (std::isnan(value) || std::isinf(value))
                fail(i, "absorbancia no finita (" + numberText(value) + ")");
            if (value < 0)
                fail(i, "absorbancia negativa (" + numberText(value) + ")");
            break;
        case Scale::PercentTransmittance:
        case Scale::FractionTransmittance: {
            const double full = raw.scale == Scale::PercentTransmittance ? 100.0 : 1.0;
            if (!(value >= 0 && value <= full))
                fail(i,
                     "transmitancia fuera de 0–" + std::string(full == 100.0 ? "100 %" : "1") + " ("
                         + numberText(value) + ")");
            value = -std::log10(value / full);
            if (value == 0)
                value = 0; // T = 100 % gives -0
            break;
        }
        }
    }

    if (descending) {
        raw.wavelengths = ascendingKnown
            ? ascendingKnown
            : std::make_shared<const std::vector<double>>(wavelengths.rbegin(), wavelengths.rend());
        std::reverse(raw.values.begin(), raw.values.end());
    } else if (ascendingKnown) {
        raw.wavelengths = ascendingKnown;
    }
    const std::vector<double> &ascending = *raw.wavelengths;
    if (n == 0 || ascending.front() > kFirstWavelength || ascending.back() < kLastWavelength) {
        std::string range = n == 0
            ? std::string("no tiene puntos")
            : "va de " + numberText(ascending.front()) + " a " + numberText(ascending.back()) + " nm";
        throw platform::Error(fileTag(file) + ": la muestra «" + raw.name + "» no cubre de 380 a 780 nm ("
                              + range + ")");
    }
    const ValueKind readAs
        = raw.scale == Scale::Absorbance ? ValueKind::Absorbance : ValueKind::Transmittance;
    return Spectrum {std::move(raw.name), file, std::move(raw.wavelengths), std::move(raw.values), readAs};
}

} // namespace

std::vector<Spectrum> finishSpectra(std::vector<RawSpectrum> raw, const std::string &file)
{
    std::vector<Spectrum> spectra;
    spectra.reserve(raw.size());
    // A file's wavelength column is shared by its samples: checked, and
    // turned when descending, for the first of them only.
    std::shared_ptr<const std::vector<double>> checked, ascending;
    for (RawSpectrum &one : raw) {
        const bool known = one.wavelengths && one.wavelengths == checked;
        std::shared_ptr<const std::vector<double>> wavelengths = one.wavelengths;
        spectra.push_back(finishSpectrum(std::move(one), file, known ? ascending : nullptr));
        if (!known) {
            checked = std::move(wavelengths);
            ascending = spectra.back().wavelengths;
        }
    }
    return spectra;
}

} // namespace spectra
