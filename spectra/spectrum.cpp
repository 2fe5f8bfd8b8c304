#include "spectra/spectrum.h"

#include "platform/error.h"
#include "platform/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

namespace spectra {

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

// 100·10^0.01 %: the transmittance of an absorbance of kNoiseFloor.
const double kNoiseTransmittance = std::pow(10.0, -kNoiseFloor);
// A detector's dark noise around T = 0: an opaque band (a filter's blocked
// side, a dense red wine below 450 nm) reads a few hundredths of a percent
// either side of zero. Down to -0.1 % (-0.001 as a fraction) it is taken as
// 0, opaque; lower is refused.
constexpr double kDarkNoise = 0.001; // of full scale

const char kWavelengthHint[] = "corrija o quite esa línea del archivo";
const char kRepeatedHint[] = "deje una sola medida de cada longitud de onda";
const char kNotFiniteHint[] = "repita la medida o quite ese punto del archivo";
const char kNegativeHint[] = "si son transmitancias, elija «Transmitancias (%)» en Valores (--transmittance "
                             "en zintra-calc); si son absorbancias, repita el blanco y la medida";
const char kTransmittanceHint[] = "si son absorbancias, elija «Absorbancias» en Valores (--absorbance en "
                                  "zintra-calc); si no, repita el blanco y la medida";
const char kEmptyHint[] = "exporte de nuevo la muestra desde el equipo";

// The problems of a file, gathered before one message is raised.
struct Problems
{
    struct Line
    {
        std::string problem;
        std::string hint; // what to do
    };
    std::vector<Line> lines;
    std::size_t more = 0;

    void add(std::string problem, std::string hint)
    {
        if (lines.size() < kMaxListedProblems)
            lines.push_back({std::move(problem), std::move(hint)});
        else
            ++more;
    }
    // One line a problem; lines in a row that share what to do say it once,
    // after the last of them, so that thirteen samples with the same fault
    // read as a list rather than thirteen copies of one advice.
    [[noreturn]] void raise() const
    {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!text.empty())
                text += '\n';
            text += lines[i].problem;
            if (i + 1 == lines.size() || lines[i + 1].hint != lines[i].hint)
                text += " — " + lines[i].hint;
        }
        if (more > 0)
            text += "\ny " + std::to_string(more) + (more == 1 ? " problema más" : " problemas más");
        throw platform::Error(text);
    }
};

// The first point of one kind of problem and how many share it, so that a
// sample of 3000 faulty points takes one line.
struct Finding
{
    std::size_t first = 0;
    std::size_t count = 0;
    std::string what;

    void note(std::size_t i, const std::function<std::string()> &describe)
    {
        if (count++ == 0) {
            first = i;
            what = describe();
        }
    }
};

std::string morePoints(std::size_t count)
{
    if (count <= 1)
        return {};
    return count == 2 ? " y 1 punto más" : " y " + std::to_string(count - 1) + " puntos más";
}

// A wavelength column, checked once for the samples of a file that share
// it: the ascending wavelengths, and the file's index of each of them.
struct Column
{
    std::shared_ptr<const std::vector<double>> ascending;
    std::vector<std::size_t> order; // empty: the file's order, or reversed
    bool reversed = false;
    std::string note; // how they were sorted
    bool faulty = false;
};

using Where = std::function<std::string(std::size_t)>;

Column checkColumn(const std::shared_ptr<const std::vector<double>> &wavelengths, const Where &where,
                   Problems &problems)
{
    Column column;
    const std::vector<double> &w = *wavelengths;
    const std::size_t n = w.size();
    Finding invalid;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(w[i]) || w[i] <= 0)
            invalid.note(i, [&] { return "longitud de onda no válida (" + numberText(w[i]) + ")"; });
    if (invalid.count > 0) {
        problems.add(where(invalid.first) + ": " + invalid.what + morePoints(invalid.count), kWavelengthHint);
        column.faulty = true;
        return column;
    }
    const bool descending = n >= 2 && w[1] < w[0];
    std::size_t outOfOrder = n;
    for (std::size_t i = 1; i < n && outOfOrder == n; ++i)
        if (w[i] != w[i - 1] && (w[i] < w[i - 1]) != descending)
            outOfOrder = i;
    std::vector<double> ascending;
    if (outOfOrder < n) {
        // Points in no order (a file put together by hand, a merged export):
        // sorted, never refused, and said.
        column.order.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            column.order[i] = i;
        std::stable_sort(column.order.begin(), column.order.end(),
                         [&](std::size_t a, std::size_t b) { return w[a] < w[b]; });
        ascending.reserve(n);
        for (const std::size_t i : column.order)
            ascending.push_back(w[i]);
        column.note = "longitudes de onda fuera de orden (" + numberText(w[outOfOrder]) + " nm tras "
            + numberText(w[outOfOrder - 1]) + " nm): ordenadas de menor a mayor";
    } else if (descending) {
        column.reversed = true;
        ascending.assign(w.rbegin(), w.rend());
    }
    const std::vector<double> &sorted = ascending.empty() ? w : ascending;
    const auto fileIndex = [&](std::size_t k) {
        return !column.order.empty() ? column.order[k] : column.reversed ? n - 1 - k : k;
    };
    Finding repeated;
    for (std::size_t k = 1; k < n; ++k)
        if (sorted[k] == sorted[k - 1])
            repeated.note(std::max(fileIndex(k), fileIndex(k - 1)),
                          [&] { return "longitud de onda repetida (" + numberText(sorted[k]) + " nm)"; });
    if (repeated.count > 0) {
        problems.add(where(repeated.first) + ": " + repeated.what + morePoints(repeated.count),
                     kRepeatedHint);
        column.faulty = true;
        return column;
    }
    column.ascending
        = ascending.empty() ? wavelengths : std::make_shared<const std::vector<double>>(std::move(ascending));
    return column;
}

// One sample's values, on the column already checked; false when refused.
bool finishValues(RawSpectrum &raw, const Column &column, const Where &where, Problems &problems,
                  std::vector<std::string> &notes)
{
    std::vector<double> &values = raw.values;
    // The usual sample (absorbances all finite and not negative) is told in
    // one pass without branches, on the high 32 bits, which vectorises: a
    // finite value >= 0 has the sign bit clear and an exponent short of all
    // ones. (-0 fails here and is accepted by the checks point by point.)
    bool clean = false;
    if (raw.scale == Scale::Absorbance) {
        std::uint32_t faults = 0;
        for (const double value : values) {
            const auto high = std::int32_t(std::bit_cast<std::uint64_t>(value) >> 32);
            faults |= std::uint32_t(high < 0) | std::uint32_t(high >= 0x7FF00000);
        }
        clean = faults == 0;
    }
    Finding notFinite, negative, outOfRange;
    std::size_t noise = 0, dark = 0;
    double lowest = 0, highestT = 0, lowestT = 0;
    const double full = raw.scale == Scale::PercentTransmittance ? 100.0 : 1.0;
    for (std::size_t i = 0; !clean && i < values.size(); ++i) {
        double &value = values[i];
        switch (raw.scale) {
        case Scale::Absorbance:
            if (std::isnan(value) || std::isinf(value)) {
                notFinite.note(i, [&] { return "absorbancia no finita (" + numberText(value) + ")"; });
            } else if (value < kNoiseFloor) {
                negative.note(i, [&] {
                    return "absorbancia negativa (" + numberText(value)
                        + "), más allá del ruido de la línea base (-0,01)";
                });
            } else if (value < 0) {
                ++noise;
                lowest = std::min(lowest, value);
            }
            break;
        case Scale::PercentTransmittance:
        case Scale::FractionTransmittance:
            if (value < 0 && value >= -full * kDarkNoise) {
                ++dark;
                lowestT = std::min(lowestT, value);
                value = 0;
            }
            if (!(value >= 0 && value <= full * kNoiseTransmittance)) {
                outOfRange.note(i, [&] {
                    return "transmitancia fuera de 0–" + std::string(full == 100.0 ? "100 %" : "1") + " ("
                        + numberText(value) + ")";
                });
                break;
            }
            if (value > full) {
                ++noise;
                highestT = std::max(highestT, value);
            }
            value = -std::log10(value / full);
            if (value == 0)
                value = 0; // T = 100 % gives -0
            break;
        }
    }
    bool good = true;
    const auto report = [&](const Finding &finding, const char *hint) {
        if (finding.count == 0)
            return;
        problems.add(where(finding.first) + ": " + finding.what + morePoints(finding.count), hint);
        good = false;
    };
    report(notFinite, kNotFiniteHint);
    report(negative, kNegativeHint);
    report(outOfRange, kTransmittanceHint);
    if (!good)
        return false;
    if (noise > 0) {
        const std::string count = std::to_string(noise);
        if (raw.scale == Scale::Absorbance)
            notes.push_back(count
                            + (noise == 1 ? " absorbancia negativa de " : " absorbancias negativas hasta ")
                            + numberText(lowest) + " (ruido de la línea base), "
                            + (noise == 1 ? "conservada como se midió" : "conservadas como se midieron"));
        else
            notes.push_back(
                count + (noise == 1 ? " transmitancia por encima de " : " transmitancias por encima de ")
                + (full == 100.0 ? "100 % hasta " + numberText(highestT) + " %"
                                 : "1 hasta " + numberText(highestT))
                + " (ruido de la línea base), "
                + (noise == 1 ? "conservada como se midió" : "conservadas como se midieron"));
    }
    if (dark > 0)
        notes.push_back(std::to_string(dark)
                        + (dark == 1 ? " transmitancia negativa de " : " transmitancias negativas hasta ")
                        + numberText(lowestT) + (full == 100.0 ? " %" : "") + " (ruido en torno a 0), "
                        + (dark == 1 ? "tomada como 0" : "tomadas como 0"));
    if (!column.order.empty()) {
        std::vector<double> sorted;
        sorted.reserve(values.size());
        for (const std::size_t i : column.order)
            sorted.push_back(values[i]);
        values = std::move(sorted);
    } else if (column.reversed) {
        std::reverse(values.begin(), values.end());
    }
    return true;
}

} // namespace

std::vector<Spectrum> finishSpectra(std::vector<RawSpectrum> raw, const std::string &file)
{
    std::vector<Spectrum> spectra;
    spectra.reserve(raw.size());
    Problems problems;
    // A file's wavelength column is shared by its samples: checked, and
    // turned or sorted, for the first of them only.
    std::shared_ptr<const std::vector<double>> checked;
    Column column;
    for (RawSpectrum &one : raw) {
        if (!one.wavelengths)
            one.wavelengths = std::make_shared<const std::vector<double>>();
        const Where where = [&](std::size_t i) {
            if (one.lines)
                return lineTag(file, (*one.lines)[i]);
            return fileTag(file) + ", muestra «" + one.name + "»";
        };
        if (one.wavelengths->empty()) {
            problems.add(fileTag(file) + ": la muestra «" + one.name + "» no tiene puntos", kEmptyHint);
            continue;
        }
        if (one.wavelengths != checked) {
            // A faulty column is told once, not again for each sample on it.
            checked = one.wavelengths;
            column = checkColumn(one.wavelengths, where, problems);
        }
        if (column.faulty)
            continue;
        std::vector<std::string> notes;
        if (!column.note.empty())
            notes.push_back(column.note);
        if (!finishValues(one, column, where, problems, notes) || !problems.lines.empty())
            continue; // the file is refused: the rest is only checked
        const ValueKind readAs
            = one.scale == Scale::Absorbance ? ValueKind::Absorbance : ValueKind::Transmittance;
        spectra.push_back(Spectrum {std::move(one.name), file, column.ascending, std::move(one.values),
                                    readAs, FileReader::Text, std::move(notes)});
    }
    if (!problems.lines.empty())
        problems.raise();
    return spectra;
}

} // namespace spectra
