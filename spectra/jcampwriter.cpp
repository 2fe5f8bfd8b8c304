#include "spectra/jcampwriter.h"

#include "platform/error.h"
#include "platform/replacefile.h"
#include "spectra/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace spectra {

namespace {

constexpr std::size_t kMaxLine = 80;
constexpr double kMaxScaled = 2147483647.0; // 2^31 − 1
constexpr const char *kEnd = "\r\n";

// The shortest text that reads back as the same double, with "E" for the
// exponent ("1E-06").
std::string shortest(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string out(text, result.ptr);
    std::replace(out.begin(), out.end(), 'e', 'E');
    return out;
}

double power10(int k)
{
    double value = 1;
    for (int i = 0; i < k; ++i)
        value *= 10;
    return value; // exact up to 10^22
}

// The fewest decimals, up to `most`, that hold every value exactly (within
// a millionth of the last digit), else `most` or fewer where the largest
// value would pass 2^31 − 1.
int decimalsFor(const std::vector<double> &values, int most)
{
    double largest = 0;
    for (const double value : values)
        largest = std::max(largest, std::abs(value));
    int limit = most;
    while (limit > 0 && largest * power10(limit) > kMaxScaled)
        --limit;
    for (int k = 0; k < limit; ++k) {
        const double scale = power10(k);
        const bool exact = std::all_of(values.begin(), values.end(), [&](double value) {
            const double scaled = value * scale;
            return std::abs(scaled - std::nearbyint(scaled)) <= 1e-6;
        });
        if (exact)
            return k;
    }
    return limit;
}

std::string factorText(int decimals)
{
    return decimals == 0 ? std::string("1") : "1E-" + std::to_string(decimals);
}

// One integer in an ASDF form: its first digit and sign as a letter, the
// rest as digits. `zero`, `positive` and `negative` are the form's letters
// for 0, 1 and -1 (SQZ: '@', 'A', 'a'; DIF: '%', 'J', 'j').
void appendCompressed(std::string &out, std::int64_t value, char zero, char positive, char negative)
{
    if (value == 0) {
        out.push_back(zero);
        return;
    }
    const std::uint64_t magnitude
        = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    out.push_back(char((value < 0 ? negative : positive) + (digits[0] - '1')));
    out.append(digits + 1, result.ptr);
}

void appendDuplicate(std::string &out, std::size_t count)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, count);
    out.push_back(digits[0] == '9' ? 's' : char('S' + (digits[0] - '1')));
    out.append(digits + 1, result.ptr);
}

std::string titleText(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        if (c == '$' && !out.empty() && out.back() == '$')
            out.push_back(' ');
        out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    }
    return out;
}

bool evenlySpaced(const std::vector<double> &x)
{
    const std::size_t n = x.size();
    if (n < 2)
        return false;
    const double step = (x.back() - x.front()) / double(n - 1);
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(x[i] - (x.front() + double(i) * step)) > 1e-6 * std::abs(step))
            return false;
    return true;
}

void appendXyData(std::string &out, const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = x.size();
    const int xDecimals = decimalsFor(x, 6);
    const int yDecimals = decimalsFor(y, 9);
    const double xScale = power10(xDecimals), yScale = power10(yDecimals);
    std::vector<std::int64_t> ys(n);
    for (std::size_t i = 0; i < n; ++i)
        ys[i] = std::llround(y[i] * yScale);
    const auto lineX = [&](std::size_t i) { return std::to_string(std::llround(x[i] * xScale)); };

    out += "##XFACTOR=" + factorText(xDecimals) + kEnd;
    out += "##YFACTOR=" + factorText(yDecimals) + kEnd;
    out += "##FIRSTX=" + shortest(x.front()) + kEnd;
    out += "##LASTX=" + shortest(x.back()) + kEnd;
    out += "##DELTAX=" + shortest((x.back() - x.front()) / double(n - 1)) + kEnd;
    out += "##NPOINTS=" + std::to_string(n) + kEnd;
    out += "##FIRSTY=" + shortest(double(ys[0]) / yScale) + kEnd;
    out += "##XYDATA=(X++(Y..Y))";
    out += kEnd;

    std::string line = lineX(0);
    appendCompressed(line, ys[0], '@', 'A', 'a');
    std::string token;
    std::size_t i = 1;
    while (i < n) {
        const std::int64_t difference = ys[i] - ys[i - 1];
        std::size_t run = 1;
        while (i + run < n && ys[i + run] - ys[i + run - 1] == difference)
            ++run;
        token.clear();
        appendCompressed(token, difference, '%', 'J', 'j');
        if (run > 1)
            appendDuplicate(token, run);
        if (line.size() + token.size() > kMaxLine) {
            // A new line, opened by the check value: the last Y written.
            out += line;
            out += kEnd;
            line = lineX(i - 1);
            appendCompressed(line, ys[i - 1], '@', 'A', 'a');
            continue;
        }
        line += token;
        i += run;
    }
    out += line;
    out += kEnd;
    if (n > 1) {
        line = lineX(n - 1);
        appendCompressed(line, ys[n - 1], '@', 'A', 'a');
        out += line;
        out += kEnd;
    }
}

void appendXyPoints(std::string &out, const std::vector<double> &x, const std::vector<double> &y)
{
    out += "##XFACTOR=1";
    out += kEnd;
    out += "##YFACTOR=1";
    out += kEnd;
    out += "##FIRSTX=" + shortest(x.front()) + kEnd;
    out += "##LASTX=" + shortest(x.back()) + kEnd;
    out += "##NPOINTS=" + std::to_string(x.size()) + kEnd;
    out += "##FIRSTY=" + shortest(y.front()) + kEnd;
    out += "##XYPOINTS=(XY..XY)";
    out += kEnd;
    for (std::size_t i = 0; i < x.size(); ++i)
        out += shortest(x[i]) + ", " + shortest(y[i]) + kEnd;
}

void appendSpectrum(std::string &out, const Spectrum &spectrum, int blockId)
{
    const std::vector<double> &x = *spectrum.wavelengths;
    const std::vector<double> &y = spectrum.absorbances;
    out += "##TITLE=" + titleText(spectrum.name) + kEnd;
    out += "##JCAMP-DX=4.24";
    out += kEnd;
    out += "##DATA TYPE=UV/VIS SPECTRUM";
    out += kEnd;
    if (blockId > 0)
        out += "##BLOCK_ID=" + std::to_string(blockId) + kEnd;
    out += "##ORIGIN=ZINTRA";
    out += kEnd;
    out += "##OWNER=";
    out += kEnd;
    out += "##XUNITS=NANOMETERS";
    out += kEnd;
    out += "##YUNITS=ABSORBANCE";
    out += kEnd;
    // Integers of XFACTOR and YFACTOR units past 2^31 − 1 (a wavelength or
    // an absorbance of thousands of millions) would not survive every
    // reader: such a spectrum goes in (XY..XY), exact.
    const auto largest = [](const std::vector<double> &values) {
        double most = 0;
        for (const double value : values)
            most = std::max(most, std::abs(value));
        return most;
    };
    if (evenlySpaced(x) && largest(x) <= kMaxScaled && largest(y) <= kMaxScaled)
        appendXyData(out, x, y);
    else
        appendXyPoints(out, x, y);
    out += "##END=";
    out += kEnd;
}

} // namespace

std::string jcampDxText(std::span<const Spectrum> spectra, std::string_view title)
{
    if (spectra.empty())
        throw platform::Error("no hay espectros que guardar");
    for (const Spectrum &spectrum : spectra) {
        const std::vector<double> *x = spectrum.wavelengths.get();
        if (!x || x->empty() || x->size() != spectrum.absorbances.size())
            throw platform::Error("la muestra «" + spectrum.name + "» no tiene puntos");
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!std::isfinite(spectrum.absorbances[i]))
                throw platform::Error("la muestra «" + spectrum.name + "» tiene una absorbancia infinita en "
                                      + numberText((*x)[i])
                                      + " nm (transmitancia 0); JCAMP-DX no puede guardarla");
    }
    std::string out;
    out.reserve(spectra.size() * (1024 + spectra.front().absorbances.size() * 4));
    if (spectra.size() == 1) {
        appendSpectrum(out, spectra.front(), 0);
        return out;
    }
    out += "##TITLE=" + titleText(title) + kEnd;
    out += "##JCAMP-DX=4.24";
    out += kEnd;
    out += "##DATA TYPE=LINK";
    out += kEnd;
    out += "##BLOCKS=" + std::to_string(spectra.size()) + kEnd;
    out += "##ORIGIN=ZINTRA";
    out += kEnd;
    out += "##OWNER=";
    out += kEnd;
    int id = 0;
    for (const Spectrum &spectrum : spectra)
        appendSpectrum(out, spectrum, ++id);
    out += "##END=";
    out += kEnd;
    return out;
}

void writeJcampDxFile(const std::string &path, std::span<const Spectrum> spectra)
{
    writeJcampDxBytes(path, jcampDxText(spectra, baseNameOf(path)));
}

void writeJcampDxBytes(const std::string &path, std::string_view bytes)
{
    const auto failure = platform::replaceFile(QString::fromStdString(path),
                                               QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!failure)
        return;
    switch (failure->kind) {
    case platform::ReplaceFailure::Kind::Folder:
        throw platform::Error(fileTag(path) + " es una carpeta");
    case platform::ReplaceFailure::Kind::NotPlainFile:
        throw platform::Error(fileTag(path) + ": no es un archivo normal");
    case platform::ReplaceFailure::Kind::System:
        break;
    }
    throw platform::Error("No se puede escribir " + fileTag(path) + ": " + failure->reason.toStdString());
}

} // namespace spectra
