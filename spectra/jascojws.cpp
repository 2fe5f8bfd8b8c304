#include "spectra/jascojws.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/compounddocument.h"
#include "spectra/instrumenttext.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace spectra {

namespace {

constexpr std::string_view kMagic = "L~S ";
constexpr std::size_t kPlainHeader = 1856;

// The plain container's header fields (byte offsets).
namespace plain {
constexpr std::size_t kChannelCount = 130; // 16-bit
constexpr std::size_t kPointCount = 132; // 32-bit
constexpr std::size_t kFirstX = 136, kLastX = 144, kStepX = 152; // 64-bit floats
constexpr std::size_t kXUnit = 160, kYUnit = 164; // 32-bit codes
constexpr std::size_t kSampleName = 384, kSampleNameLength = 64;
} // namespace plain

// The OLE2 container's "DataInfo" fields (byte offsets).
namespace dataInfo {
constexpr std::size_t kSpectrumCount = 4; // 32-bit, a .jwb series' spectra
constexpr std::size_t kChannelCount = 12; // 32-bit
constexpr std::size_t kPointCount = 20; // 32-bit
constexpr std::size_t kFirstX = 24, kLastX = 32, kStepX = 40; // 64-bit floats
constexpr std::size_t kXUnit = 48; // 32-bit code
constexpr std::size_t kChannelUnits = 52; // a 32-bit code per channel
} // namespace dataInfo

// "SampleInfo": a 32-bit length at 4, then the name in UTF-16LE.
constexpr std::size_t kSampleInfoLength = 4, kSampleInfoName = 8;

// An axis code: the unit in the low bytes, the kind of axis in the high byte
// (0x10 spectral, 0x20 time).
constexpr std::uint32_t kXNanometres = 0x10000103, kXWavenumbers = 0x10000100, kXRamanShift = 0x10000101;
constexpr std::uint32_t kTimeAxis = 0x20;
constexpr std::uint32_t kYTransmittance = 0, kYReflectance = 2, kYAbsorbance = 3, kYBackground = 8,
                        kYReference = 9, kYSample = 10, kYFluorescence = 14, kYCircularDichroism = 0x1001,
                        kYHighTension = 0x2001;

std::string xUnitName(std::uint32_t code)
{
    if (code == kXWavenumbers)
        return "cm-1";
    if (code == kXRamanShift)
        return "desplazamiento Raman (cm-1)";
    if (code >> 24 == kTimeAxis)
        return "tiempo";
    return "una unidad desconocida";
}

std::optional<std::string> yUnitName(std::uint32_t code)
{
    switch (code) {
    case kYTransmittance:
        return "transmitancia (%T)";
    case kYReflectance:
        return "reflectancia (%R)";
    case kYAbsorbance:
        return "absorbancia";
    case kYBackground:
        return "intensidad de haz simple (fondo)";
    case kYReference:
        return "intensidad de haz simple (referencia)";
    case kYSample:
        return "intensidad de haz simple (muestra)";
    case kYFluorescence:
        return "intensidad de fluorescencia";
    case kYCircularDichroism:
        return "dicroísmo circular (mdeg)";
    case kYHighTension:
        return "tensión HT (V)";
    }
    return std::nullopt;
}

// "A", "A y B", "A, B y C".
std::string channelList(const std::vector<std::uint32_t> &codes)
{
    std::string list;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            list += i + 1 == codes.size() ? " y " : ", ";
        list += yUnitName(codes[i]).value_or("un canal de unidad desconocida");
    }
    return list;
}

std::string incompleteText(const std::string &file, const std::string &what)
{
    return fileTag(file) + ": archivo JASCO incompleto (" + what + ")";
}

[[noreturn]] void incomplete(const std::string &file, const std::string &what)
{
    throw platform::Error(incompleteText(file, what));
}

[[noreturn]] void damaged(const std::string &file, const std::string &what)
{
    throw platform::Error(fileTag(file) + ": archivo JASCO dañado (" + what + ")");
}

// What either container's header says of its values.
struct Declared
{
    std::uint32_t points = 0;
    double first = 0, last = 0, step = 0;
    std::uint32_t xUnit = 0;
    std::vector<std::uint32_t> channels; // Y codes
    std::uint32_t spectra = 1;
};

std::shared_ptr<std::vector<double>> wavelengthsOf(const Declared &declared)
{
    const std::uint32_t points = declared.points;
    auto wavelengths = std::make_shared<std::vector<double>>(points);
    std::vector<double> &nm = *wavelengths;
    if (std::isfinite(declared.step) && declared.step != 0) {
        for (std::uint32_t i = 0; i < points; ++i)
            nm[i] = declared.first + declared.step * double(i);
    } else if (points > 1) {
        for (std::uint32_t i = 0; i < points; ++i)
            nm[i] = declared.first + (declared.last - declared.first) * double(i) / double(points - 1);
    } else if (points == 1) {
        nm[0] = declared.first;
    }
    return wavelengths;
}

// The samples of the values from `valuesAt`; `exact`: the values must end
// where the declared ones do.
std::vector<RawSpectrum> samples(const Declared &declared, const BinaryFields &values, std::size_t valuesAt,
                                 bool exact, const std::string &name, const std::string &file, ValueKind kind)
{
    if (declared.xUnit != kXNanometres)
        throw platform::Error(fileTag(file) + ": el eje X del archivo JASCO está en "
                              + xUnitName(declared.xUnit) + "; ZINTRA necesita nm");
    const std::vector<std::uint32_t> &codes = declared.channels;
    std::size_t channel = codes.size();
    for (std::size_t k = 0; k < codes.size() && channel == codes.size(); ++k)
        if (codes[k] == kYAbsorbance || codes[k] == kYTransmittance)
            channel = k;
    if (codes.size() == 1 && channel == codes.size()) {
        if (kind == ValueKind::Detect)
            throw platform::Error(
                fileTag(file) + ": el eje Y del archivo JASCO está en "
                + yUnitName(codes[0]).value_or("una unidad desconocida")
                + "; ZINTRA necesita absorbancia o transmitancia (elija qué son los valores)");
        channel = 0;
    } else if (channel == codes.size()) {
        throw platform::Error(fileTag(file) + ": el archivo JASCO tiene los canales " + channelList(codes)
                              + "; ZINTRA necesita absorbancia o transmitancia");
    }

    // Every count comes from the header: each must fit in the bytes there
    // are before anything is sized from it.
    const std::uint32_t points = declared.points;
    const std::uint64_t perPoint = std::uint64_t(codes.size()) * declared.spectra;
    const std::uint64_t available = valuesAt <= values.size() ? (values.size() - valuesAt) / 4 : 0;
    // A spectrum of no points still takes a sample: at most one per value.
    if (points > available / perPoint || declared.spectra > std::max<std::uint64_t>(available, 1)) {
        std::string what = "declara ";
        if (codes.size() > 1)
            what += std::to_string(codes.size()) + " canales de ";
        else if (declared.spectra > 1)
            what += std::to_string(declared.spectra) + " espectros de ";
        incomplete(file, what + std::to_string(points) + " puntos");
    }
    if (exact && values.size() - valuesAt != perPoint * points * 4)
        damaged(file, "tiene más valores de los que declara");

    Scale scale = codes[channel] == kYTransmittance ? Scale::PercentTransmittance : Scale::Absorbance;
    if (kind == ValueKind::Absorbance)
        scale = Scale::Absorbance;
    else if (kind == ValueKind::Transmittance)
        scale = Scale::PercentTransmittance;
    const std::shared_ptr<const std::vector<double>> wavelengths = wavelengthsOf(declared);
    std::vector<RawSpectrum> taken(declared.spectra);
    for (std::uint32_t s = 0; s < declared.spectra; ++s) {
        RawSpectrum &raw = taken[s];
        raw.name = declared.spectra > 1 ? name + " " + std::to_string(s + 1) : name;
        raw.scale = scale;
        raw.wavelengths = wavelengths;
        raw.values.resize(points);
        const std::size_t from = valuesAt + std::size_t((s * codes.size() + channel) * points) * 4;
        values.getScaled<float>(from, points, 1.0, raw.values.data());
    }
    return taken;
}

// The name in "SampleInfo", or empty: a name that its length does not fit
// is no name, and the file's stands in.
std::string sampleName(const CompoundDocument &document)
{
    if (!document.has("SampleInfo"))
        return {};
    const std::string info = document.stream("SampleInfo");
    const BinaryFields fields(info, false);
    if (!fields.holds(kSampleInfoLength, 1, 4))
        return {};
    const std::uint32_t length = fields.get<std::uint32_t>(kSampleInfoLength);
    if (!fields.holds(kSampleInfoName, length, 1))
        return {};
    QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString name = utf16(QByteArrayView(info.data() + kSampleInfoName, qsizetype(length)));
    if (const qsizetype end = name.indexOf(QChar(0)); end >= 0)
        name.truncate(end);
    return name.trimmed().toStdString();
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
    const BinaryFields fields(bytes, false, incompleteText(file, "falta la cabecera"));
    if (bytes.size() < kPlainHeader)
        incomplete(file, "falta la cabecera");
    const std::uint16_t channels = fields.get<std::uint16_t>(plain::kChannelCount);
    if (channels == 0)
        damaged(file, "declara 0 canales");
    if (channels > 1)
        throw platform::Error(fileTag(file) + ": archivo JASCO de " + std::to_string(channels)
                              + " canales en el contenedor «L~S »; ZINTRA solo lee los de un canal");
    Declared declared;
    declared.points = fields.get<std::uint32_t>(plain::kPointCount);
    declared.first = fields.get<double>(plain::kFirstX);
    declared.last = fields.get<double>(plain::kLastX);
    declared.step = fields.get<double>(plain::kStepX);
    declared.xUnit = fields.get<std::uint32_t>(plain::kXUnit);
    declared.channels = {fields.get<std::uint32_t>(plain::kYUnit)};
    std::string name = instrumentText(fields.text(plain::kSampleName, plain::kSampleNameLength));
    if (name.empty())
        name = baseName;
    const BinaryFields values(bytes, false, incompleteText(file, "faltan valores"));
    return samples(declared, values, kPlainHeader, false, name, file, kind);
}

std::vector<RawSpectrum> readJascoJws(const CompoundDocument &document, const std::string &file,
                                      std::string_view baseName, ValueKind kind)
{
    const std::string infoBytes = document.stream("DataInfo");
    const std::string valueBytes = document.stream("Y-Data");
    const BinaryFields info(infoBytes, false, incompleteText(file, "falta la cabecera"));
    if (!info.holds(0, dataInfo::kChannelUnits / 4, 4))
        incomplete(file, "falta la cabecera");
    Declared declared;
    declared.spectra = info.get<std::uint32_t>(dataInfo::kSpectrumCount);
    const std::uint32_t channels = info.get<std::uint32_t>(dataInfo::kChannelCount);
    if (channels == 0)
        damaged(file, "declara 0 canales");
    if (declared.spectra == 0)
        damaged(file, "declara 0 espectros");
    if (!info.holds(dataInfo::kChannelUnits, channels, 4))
        incomplete(file, "falta la cabecera");
    // Nothing public says how a series of multi-channel spectra is ordered.
    if (declared.spectra > 1 && channels > 1)
        throw platform::Error(fileTag(file) + ": archivo JASCO de " + std::to_string(declared.spectra)
                              + " espectros de " + std::to_string(channels)
                              + " canales; ZINTRA solo separa los espectros de un canal");
    declared.points = info.get<std::uint32_t>(dataInfo::kPointCount);
    declared.first = info.get<double>(dataInfo::kFirstX);
    declared.last = info.get<double>(dataInfo::kLastX);
    declared.step = info.get<double>(dataInfo::kStepX);
    declared.xUnit = info.get<std::uint32_t>(dataInfo::kXUnit);
    declared.channels.resize(channels);
    for (std::uint32_t k = 0; k < channels; ++k)
        declared.channels[k] = info.get<std::uint32_t>(dataInfo::kChannelUnits + std::size_t(k) * 4);
    std::string name = sampleName(document);
    if (name.empty())
        name = baseName;
    return samples(declared, BinaryFields(valueBytes, false, incompleteText(file, "faltan valores")), 0, true,
                   name, file, kind);
}

} // namespace spectra
