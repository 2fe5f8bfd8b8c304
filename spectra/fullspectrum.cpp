#include "spectra/fullspectrum.h"

#include "colour/wavelengths.h"
#include "platform/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace spectra {

namespace {

constexpr double kEpsilon = 0.008856;
constexpr double kKappaSlope = 7.787;

// S(λ) x̄(λ) and the others, and the white's sums, made once.
struct Weights
{
    Grid x {}, y {}, z {};
    double k = 0;
    double xn = 0, yn = 0, zn = 0;

    Weights()
    {
        const CieTables &t = kCieTables;
        double sumY = 0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            x[i] = t.d65[i] * t.xBar[i];
            y[i] = t.d65[i] * t.yBar[i];
            z[i] = t.d65[i] * t.zBar[i];
            sumY += y[i];
        }
        k = 100.0 / sumY;
        const Grid clear = [] {
            Grid g;
            g.fill(1.0);
            return g;
        }();
        sums(clear, xn, yn, zn);
    }

    // The white goes through the very same sums, so that T = 1 gives X = Xn.
    void sums(const Grid &t, double &outX, double &outY, double &outZ) const
    {
        double sx = 0, sy = 0, sz = 0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            sx += x[i] * t[i];
            sy += y[i] * t[i];
            sz += z[i] * t[i];
        }
        outX = k * sx;
        outY = k * sy;
        outZ = k * sz;
    }
};

const Weights &weights()
{
    static const Weights w;
    return w;
}

double f(double t)
{
    return t > kEpsilon ? std::cbrt(t) : kKappaSlope * t + 16.0 / 116.0;
}

// The absorbance at nm from the measured points, `upper` being the first
// point at or above nm (the number of points when none is): the point's own
// where nm is measured; between two points the straight line between their
// absorbances, or +inf when either is opaque (no line runs from infinity,
// and the light a neighbour stops is stopped here too); outside the points,
// the nearest end's.
double absorbanceFrom(const Spectrum &spectrum, std::size_t upper, double nm)
{
    const auto &w = *spectrum.wavelengths;
    const auto &a = spectrum.absorbances;
    if (upper == w.size())
        return a.back();
    if (w[upper] == nm || upper == 0)
        return a[upper];
    const double x0 = w[upper - 1], x1 = w[upper];
    const double a0 = a[upper - 1], a1 = a[upper];
    if (std::isinf(a0) || std::isinf(a1))
        return std::max(a0, a1);
    return a0 + (a1 - a0) * (nm - x0) / (x1 - x0);
}

void checkPath(double mm)
{
    if (!std::isfinite(mm) || mm <= 0)
        throw platform::Error("El espesor debe ser mayor que 0");
}

} // namespace

void checkPaths(double e, double r)
{
    checkPath(e);
    checkPath(r);
}

double absorbanceAt(const Spectrum &spectrum, double nm)
{
    const auto &w = *spectrum.wavelengths;
    return absorbanceFrom(spectrum, std::size_t(std::lower_bound(w.begin(), w.end(), nm) - w.begin()), nm);
}

Grid onStandardWavelengths(const Spectrum &spectrum)
{
    Grid grid;
    const auto &w = *spectrum.wavelengths;
    std::size_t upper = 0;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double nm = double(kFirstWavelength + int(i) * kWavelengthStep);
        while (upper < w.size() && w[upper] < nm)
            ++upper;
        grid[i] = absorbanceFrom(spectrum, upper, nm);
    }
    return grid;
}

colour::Coordenadas colourFromGrid(const Grid &absorbances, double pathRatio)
{
    const Weights &w = weights();
    Grid t;
    const double scale = -pathRatio * std::numbers::ln10;
    for (std::size_t i = 0; i < kPoints; ++i)
        t[i] = absorbances[i] == 0 ? 1.0 : std::exp(scale * absorbances[i]);
    colour::Coordenadas c;
    w.sums(t, c.X, c.Y, c.Z);
    const double fx = f(c.X / w.xn), fy = f(c.Y / w.yn), fz = f(c.Z / w.zn);
    c.L = 116.0 * fy - 16.0;
    c.a = 500.0 * (fx - fy);
    c.b = 200.0 * (fy - fz);
    // A grey (the same transmittance everywhere) leaves only the sums'
    // rounding in a* and b*, about 1e-14; taken as 0, so that its hue is 0
    // and not the angle of that noise. Nothing measurable is this small.
    constexpr double kRoundingNoise = 1e-9;
    if (std::abs(c.a) < kRoundingNoise && std::abs(c.b) < kRoundingNoise)
        c.a = c.b = 0;
    c.C = std::hypot(c.a, c.b);
    double h = std::atan2(c.b, c.a) * (180.0 / std::numbers::pi);
    if (h < 0)
        h += 360.0;
    c.h = h >= 360.0 ? 0.0 : h;
    return c;
}

colour::Coordenadas referenceColour(const Spectrum &spectrum, double e, double r)
{
    checkPaths(e, r);
    return colourFromGrid(onStandardWavelengths(spectrum), r / e);
}

colour::Coordenadas fourWavelengthColour(const Spectrum &spectrum, double e, double r)
{
    checkPaths(e, r);
    long double a[4];
    for (std::size_t i = 0; i < 4; ++i)
        a[i] = absorbanceAt(spectrum, colour::kLongitudesNm[i]);
    const auto whole = [](double mm) { return mm == std::floor(mm) && mm <= 1e6; };
    if (whole(e) && whole(r))
        return colour::CalcularCoordenadas(a[0], a[1], a[2], a[3], std::int32_t(e), std::int32_t(r));
    const long double ratio = static_cast<long double>(r) / static_cast<long double>(e);
    return colour::CalcularCoordenadas(a[0] * ratio, a[1] * ratio, a[2] * ratio, a[3] * ratio, 1, 1);
}

double parsePath(std::string_view text)
{
    std::string copy(text);
    const auto start = copy.find_first_not_of(' ');
    const auto end = copy.find_last_not_of(' ');
    copy = start == std::string::npos ? std::string() : copy.substr(start, end - start + 1);
    std::replace(copy.begin(), copy.end(), ',', '.');
    double value = 0;
    const auto result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (copy.empty() || result.ec != std::errc() || result.ptr != copy.data() + copy.size()
        || !std::isfinite(value) || value <= 0)
        throw platform::Error("«" + std::string(text) + "» no es un espesor válido");
    return value;
}

} // namespace spectra
