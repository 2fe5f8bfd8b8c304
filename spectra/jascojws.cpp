/*
 * Turns either JASCO container into a list holding one raw sample. Each reader finds the header
 * bytes, the value bytes and the sample's name, then calls the shared sample(), which takes a
 * table of header offsets to cover both containers. There the units are checked first, then the
 * point count against the bytes present, and only then are the wavelengths computed and the values
 * copied.
 */
#include "spectra/jascojws.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/compounddocument.h"
#include "spectra/instrumenttext.h"

#include <memory>

namespace spectra {

namespace {

constexpr std::string_view kMagic = "L~S ";
constexpr std::size_t kPlainHeader = 1856;
constexpr std::uint32_t kXNanometres = 0x10000103, kXWavenumbers = 0x10000100;
constexpr std::uint32_t kYAbsorbance = 3;

// Where one container keeps the fields both share.
struct Layout
{
    // Byte offsets from the start of the header block.
    std::size_t points, first, last, xUnit, yUnit;
};
constexpr Layout kPlain {132, 136, 144, 160, 164};
// Each offset is 112 less than its plain counterpart, for example 132 − 112 = 20 for the point
// count.
constexpr Layout kDataInfo {20, 24, 32, 48, 52};

std::vector<RawSpectrum> sample(const BinaryFields &header, const Layout &layout, const BinaryFields &values,
                                std::size_t valuesAt, std::string name, const std::string &file,
                                ValueKind kind)
{
    // The Y unit is the field furthest into the header, so room for its four bytes means the
    // earlier fields fit too.
    if (!header.holds(layout.yUnit, 1, 4))
        throw platform::Error(fileTag(file) + ": archivo JASCO incompleto (falta la cabecera)");
    const std::uint32_t xUnit = header.get<std::uint32_t>(layout.xUnit);
    const std::uint32_t yUnit = header.get<std::uint32_t>(layout.yUnit);
    // Forcing the kind of values lifts the Y unit check below, but not this one.
    if (xUnit != kXNanometres)
        throw platform::Error(
            fileTag(file) + ": el eje X del archivo JASCO está en "
            + (xUnit == kXWavenumbers ? std::string("cm-1") : "unidades de código " + std::to_string(xUnit))
            + "; ZINTRA necesita nm");
    if (kind == ValueKind::Detect && yUnit != kYAbsorbance)
        throw platform::Error(fileTag(file) + ": el eje Y del archivo JASCO tiene la unidad de código "
                              + std::to_string(yUnit)
                              + "; ZINTRA necesita absorbancia (elija qué son los valores)");

    const std::uint32_t points = header.get<std::uint32_t>(layout.points);
    // This must come before anything is sized: the count is a raw 32-bit number from the file.
    if (!values.holds(valuesAt, points, 4))
        throw platform::Error(fileTag(file) + ": archivo JASCO incompleto (declara " + std::to_string(points)
                              + " puntos)");
    const double first = header.get<double>(layout.first), last = header.get<double>(layout.last);
    auto wavelengths = std::make_shared<std::vector<double>>(points);
    // From 380 to 780 nm in 401 points, i = 100 gives 380 + 400 · 100 / 400 = 480. A single point
    // takes the first X, which avoids dividing by zero.
    for (std::uint32_t i = 0; i < points; ++i)
        (*wavelengths)[i] = points > 1 ? first + (last - first) * double(i) / double(points - 1) : first;

    RawSpectrum raw;
    raw.name = std::move(name);
    // Detect gets this far only with the absorbance code, so it needs no case of its own.
    raw.scale = kind == ValueKind::Transmittance ? Scale::PercentTransmittance : Scale::Absorbance;
    raw.wavelengths = std::move(wavelengths);
    raw.values.resize(points);
    for (std::uint32_t i = 0; i < points; ++i)
        raw.values[i] = values.get<float>(valuesAt + std::size_t(i) * 4);
    std::vector<RawSpectrum> samples;
    samples.push_back(std::move(raw));
    return samples;
}

} // namespace

bool isJascoJws(std::string_view bytes)
{
    return bytes.starts_with(kMagic);
}

bool isJascoJws(const CompoundDocument &document)
{
    return document.has("DataInfo") && document.has("Y-Data");
}

std::vector<RawSpectrum> readJascoJws(std::string_view bytes, const std::string &file,
                                      std::string_view baseName, ValueKind kind)
{
    const BinaryFields fields(bytes, false);
    // Checked before the name is taken from bytes 384 to 447 of the header.
    if (bytes.size() < kPlainHeader)
        throw platform::Error(fileTag(file) + ": archivo JASCO incompleto (falta la cabecera)");
    std::string name = instrumentText(fields.text(384, 64));
    if (name.empty())
        name = baseName;
    return sample(fields, kPlain, fields, kPlainHeader, std::move(name), file, kind);
}

std::vector<RawSpectrum> readJascoJws(const CompoundDocument &document, const std::string &file,
                                      std::string_view baseName, ValueKind kind)
{
    const std::string info = document.stream("DataInfo");
    const std::string values = document.stream("Y-Data");
    return sample(BinaryFields(info, false), kDataInfo, BinaryFields(values, false), 0, std::string(baseName),
                  file, kind);
}

} // namespace spectra
