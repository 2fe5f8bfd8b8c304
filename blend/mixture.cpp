#include "blend/mixture.h"

#include "colour/wavelengths.h"
#include "platform/error.h"
#include "spectra/methods.h"

#include <algorithm>

#include <cmath>

namespace blend {

namespace {

// Why a blend with a four-wavelength wine has no intensity and shade.
const char kIndicesNeedSpectra[]
    = "IC y tonalidad necesitan los espectros de todos los vinos (420, 520 y 620 nm)";

void checkPath(double mm)
{
    // The path measured in is a divisor later, so 0 must not get through.
    if (!std::isfinite(mm) || mm <= 0)
        throw platform::Error("El espesor debe ser mayor que 0");
}

// Σ fᵢ·xᵢ, leaving out the wines at 0 so that an opaque point (+inf) of a
// wine that is not in the blend does not turn into NaN.
template<typename Values>
double mixed(const std::vector<Wine> &wines, std::span<const double> fractions, Values value)
{
    double sum = 0;
    for (std::size_t w = 0; w < wines.size(); ++w)
        if (fractions[w] != 0)
            sum += fractions[w] * value(wines[w]);
    return sum;
}

// The same on every point of the wines' spectra (all have one).
spectra::Grid mixedGrid(const std::vector<Wine> &wines, std::span<const double> fractions)
{
    spectra::Grid grid {};
    for (std::size_t w = 0; w < wines.size(); ++w) {
        if (fractions[w] == 0)
            continue;
        // Dereferenced unchecked: callers come here only with the FullSpectrum method, which the
        // constructor leaves in place only when every wine has a spectrum.
        const spectra::Grid &a = *wines[w].spectrum;
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid[i] += fractions[w] * a[i];
    }
    return grid;
}

} // namespace

Wine wineFromSpectrum(const spectra::Spectrum &spectrum, double measuredPath, double referencePath)
{
    checkPath(measuredPath);
    checkPath(referencePath);
    const spectra::Methods methods = spectra::methodsOf(spectrum);
    if (!methods.hasColour() && !methods.quickReason.empty())
        throw platform::Error(spectra::noColourText(spectrum, methods));
    const double ratio = referencePath / measuredPath;
    Wine wine;
    wine.name = spectrum.name;
    if (methods.hasColour()) {
        spectra::Grid grid = spectra::onStandardWavelengths(spectrum);
        for (double &a : grid)
            a *= ratio;
        wine.spectrum = grid;
        if (methods.colour == spectra::ColourMethod::Abridged) {
            wine.abridgedFirst = methods.first;
            wine.abridgedLast = methods.last;
        }
    }
    wine.quickProblem = methods.quickReason;
    if (methods.quickReason.empty())
        for (std::size_t i = 0; i < 4; ++i)
            wine.quick[i] = spectra::absorbanceAt(spectrum, colour::kLongitudesNm[i]) * ratio;
    wine.indicesProblem = methods.indicesReason;
    if (methods.indicesReason.empty()) {
        constexpr double kOivNm[3] = {420, 520, 620};
        for (std::size_t i = 0; i < 3; ++i)
            wine.oiv[i] = spectra::absorbanceAt(spectrum, kOivNm[i]) * ratio;
    }
    return wine;
}

Wine wineFromAbsorbances(std::string name, const std::array<double, 4> &absorbances, double measuredPath,
                         double referencePath)
{
    checkPath(measuredPath);
    checkPath(referencePath);
    Wine wine;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!std::isfinite(absorbances[i]) || absorbances[i] < 0)
            throw platform::Error("«" + name + "»: absorbancia no válida");
        wine.quick[i] = absorbances[i] * referencePath / measuredPath;
    }
    wine.name = std::move(name);
    wine.indicesProblem = kIndicesNeedSpectra;
    return wine;
}

Mixer::Mixer(std::vector<Wine> wines, double referencePath)
    : m_wines(std::move(wines)), m_referencePath(referencePath)
{
    checkPath(referencePath);
    if (m_wines.empty())
        throw platform::Error("Una mezcla necesita al menos un vino");
    for (const Wine &wine : m_wines)
        if (!wine.spectrum)
            m_method = Method::FourWavelengths;
    if (m_method == Method::FourWavelengths) {
        for (const Wine &wine : m_wines)
            if (!wine.quickProblem.empty())
                throw platform::Error("«" + wine.name + "»: " + wine.quickProblem);
        return;
    }
    // The range every wine covers, when one of them is abridged.
    spectra::Methods common;
    common.colour = spectra::ColourMethod::Abridged;
    common.first = spectra::kFirstWavelength;
    common.last = spectra::kLastWavelength;
    bool abridged = false;
    for (const Wine &wine : m_wines) {
        if (wine.abridgedFirst == 0 && wine.abridgedLast == 0)
            continue;
        abridged = true;
        common.first = std::max(common.first, wine.abridgedFirst);
        common.last = std::min(common.last, wine.abridgedLast);
    }
    if (abridged) {
        m_abridged = spectra::abridgedLabel(common);
        m_abridgedRange = spectra::rangeText(common, true);
    }
    for (const Wine &wine : m_wines)
        if (!wine.indicesProblem.empty()) {
            m_indicesProblem = "«" + wine.name + "»: " + wine.indicesProblem;
            break;
        }
}

colour::Coordenadas Mixer::colour(std::span<const double> fractions) const
{
    if (m_method == Method::FourWavelengths) {
        long double a[4];
        for (std::size_t i = 0; i < 4; ++i)
            a[i] = mixed(m_wines, fractions, [i](const Wine &w) { return w.quick[i]; });
        // The path ratio is 1 because the wines were scaled beforehand; passing the real paths
        // would scale them twice.
        return colour::CalcularCoordenadas(a[0], a[1], a[2], a[3], 1, 1);
    }
    return spectra::colourFromGrid(mixedGrid(m_wines, fractions), 1.0);
}

MixedAbsorbances Mixer::absorbances(std::span<const double> fractions) const
{
    // The four values are mixed under either method, while the spectrum is left empty when some
    // wine lacks one.
    MixedAbsorbances blend;
    for (std::size_t i = 0; i < 4; ++i)
        blend.quick[i] = mixed(m_wines, fractions, [i](const Wine &w) { return w.quick[i]; });
    if (m_method == Method::FullSpectrum)
        blend.spectrum = mixedGrid(m_wines, fractions);
    return blend;
}

Prediction Mixer::predict(std::span<const double> fractions) const
{
    Prediction prediction;
    prediction.method = m_method;
    prediction.colour = colour(fractions);
    prediction.abridged = m_abridged;
    prediction.indicesProblem = m_method == Method::FullSpectrum ? m_indicesProblem : kIndicesNeedSpectra;
    if (m_method == Method::FullSpectrum && m_indicesProblem.empty()) {
        double a[3];
        for (std::size_t i = 0; i < 3; ++i)
            a[i] = mixed(m_wines, fractions, [i](const Wine &w) { return w.oiv[i]; });
        // Read at the reference path: colourIndices refers them to 10 mm.
        try {
            prediction.indices = colour::colourIndices(a[0], a[1], a[2], m_referencePath);
        } catch (const platform::Error &) {
            // An opaque point at 420, 520 or 620 nm: no figures.
            prediction.indicesProblem = "La absorbancia a 420, 520 o 620 nm de la mezcla no es finita";
        }
    }
    return prediction;
}

} // namespace blend
