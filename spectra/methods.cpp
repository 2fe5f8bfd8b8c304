#include "spectra/methods.h"

#include "platform/error.h"
#include "spectra/cietables.h"
#include "spectra/fullspectrum.h"

#include <algorithm>
#include <cmath>

namespace spectra {

namespace {

constexpr double kMaxColourStep = 10.0; // nm
constexpr double kMaxReadingGap = 5.0; // nm
constexpr double kAbridgedFirst = 400.0, kAbridgedLast = 700.0; // nm

const char kRangeHint[] = "mida en el equipo al menos de 400 a 700 nm, mejor de 380 a 780 nm";
const char kStepHint[] = "mida en el equipo con pasos de 10 nm o menos";
const char kReadingHint[] = "mida en el equipo con pasos de 5 nm o menos alrededor de esa longitud de onda";

std::string spanText(const std::vector<double> &w)
{
    return "va de " + numberText(w.front()) + " a " + numberText(w.back()) + " nm";
}

// The first step over `maxStep` between neighbours that touch (low, high).
std::string stepProblem(const std::vector<double> &w, double low, double high, double maxStep)
{
    for (std::size_t i = 1; i < w.size(); ++i) {
        const double step = w[i] - w[i - 1];
        if (step > maxStep && w[i] > low && w[i - 1] < high)
            return "salto de " + numberText(step) + " nm entre " + numberText(w[i - 1]) + " y "
                + numberText(w[i]) + " nm (el máximo es " + numberText(maxStep) + " nm) — " + kStepHint;
    }
    return {};
}

// Why a reading at nm cannot be taken, or "".
std::string readingProblem(const std::vector<double> &w, double nm)
{
    const auto upper = std::lower_bound(w.begin(), w.end(), nm);
    if (upper != w.end() && *upper == nm)
        return {};
    if (upper == w.begin() || upper == w.end())
        return "no cubre " + numberText(nm) + " nm (" + spanText(w) + ") — " + kRangeHint;
    const double below = *(upper - 1), above = *upper;
    if (above - below > kMaxReadingGap)
        return numberText(nm) + " nm cae en un salto de " + numberText(above - below) + " nm entre "
            + numberText(below) + " y " + numberText(above) + " nm (el máximo es 5 nm) — " + kReadingHint;
    return {};
}

std::string firstReadingProblem(const std::vector<double> &w, std::initializer_list<double> wavelengths)
{
    for (const double nm : wavelengths)
        if (std::string problem = readingProblem(w, nm); !problem.empty())
            return problem;
    return {};
}

} // namespace

Methods methodsOf(const Spectrum &spectrum)
{
    Methods methods;
    const std::vector<double> &w = *spectrum.wavelengths;
    if (w.empty()) {
        methods.colourReason = methods.quickReason = methods.indicesReason = "no tiene puntos";
        return methods;
    }
    methods.first = w.front();
    methods.last = w.back();
    methods.quickReason = firstReadingProblem(w, {450, 520, 570, 630});
    methods.indicesReason = firstReadingProblem(w, {420, 520, 620});

    const double low = std::max(methods.first, double(kFirstWavelength));
    const double high = std::min(methods.last, double(kLastWavelength));
    const bool full = methods.first <= kFirstWavelength && methods.last >= kLastWavelength;
    const bool abridged = methods.first <= kAbridgedFirst && methods.last >= kAbridgedLast;
    if (!abridged) {
        methods.colourReason = "no cubre de 400 a 700 nm (" + spanText(w) + ") — " + kRangeHint;
    } else if (std::string step = stepProblem(w, low, high, kMaxColourStep); !step.empty()) {
        methods.colourReason = std::move(step);
    } else if (full) {
        methods.colour = ColourMethod::Full;
    } else {
        methods.colour = ColourMethod::Abridged;
        methods.colourReason = "no cubre de 380 a 780 nm (" + spanText(w) + ")";
    }
    return methods;
}

std::string rangeText(const Methods &methods, bool ascii)
{
    // The part of 380–780 nm the colour was computed from: what a scan
    // covers beyond it reaches no sum.
    const auto whole = [](double nm) { return std::to_string(std::lround(nm)); };
    return whole(std::max(methods.first, double(kFirstWavelength))) + (ascii ? "-" : "–")
        + whole(std::min(methods.last, double(kLastWavelength)));
}

std::string abridgedLabel(const Methods &methods)
{
    if (methods.colour != ColourMethod::Abridged)
        return {};
    return "Espectro abreviado " + rangeText(methods) + " nm";
}

std::string allowedText(const Methods &methods)
{
    const bool quick = methods.quickReason.empty(), indices = methods.indicesReason.empty();
    if (quick && indices)
        return "permite el método de 4 longitudes de onda y la intensidad y tonalidad (OIV)";
    if (quick)
        return "permite solo el método de 4 longitudes de onda";
    if (indices)
        return "permite solo la intensidad y tonalidad (OIV)";
    return "no permite ningún método";
}

std::string noColourText(const Spectrum &spectrum, const Methods &methods)
{
    const bool none = !methods.quickReason.empty() && !methods.indicesReason.empty();
    return fileTag(spectrum.file) + ": la muestra «" + spectrum.name + "» " + allowedText(methods)
        + (none ? ": " : ", no el color CIELab: ") + methods.colourReason;
}

colour::Coordenadas allowedColour(const Spectrum &spectrum, const Methods &methods, double e, double r)
{
    if (!methods.hasColour())
        throw platform::Error(noColourText(spectrum, methods));
    return referenceColour(spectrum, e, r);
}

} // namespace spectra
