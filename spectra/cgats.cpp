#include "spectra/cgats.h"

#include "platform/error.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <type_traits>

namespace spectra {

namespace {

// Little CMS reports its parser's errors through a context's log handler;
// each read gets its own context, so the message reaches the right caller.
struct ErrorLog
{
    std::string message;
};

void logError(cmsContext context, cmsUInt32Number, const char *text)
{
    auto *log = static_cast<ErrorLog *>(cmsGetContextUserData(context));
    if (log && log->message.empty())
        log->message = text;
}

struct ContextDeleter
{
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct It8Deleter
{
    void operator()(void *it8) const { cmsIT8Free(it8); }
};

} // namespace

bool isCgatsName(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return false;
    std::string extension(path.substr(dot + 1));
    for (char &c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "sp" || extension == "ti3" || extension == "it8" || extension == "cgats";
}

std::vector<RawSpectrum> readCgats(const std::string &path, const std::string &file,
                                   std::string_view baseName, ValueKind kind)
{
    ErrorLog log;
    const std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> context(
        cmsCreateContext(nullptr, &log));
    if (!context)
        throw platform::Error("Out of memory");
    cmsSetLogErrorHandlerTHR(context.get(), logError);
    const std::unique_ptr<void, It8Deleter> it8(cmsIT8LoadFromFile(context.get(), path.c_str()));
    if (!it8)
        throw platform::Error(
            fileTag(file) + ": "
            + (log.message.empty() ? std::string("no es un archivo CGATS legible") : log.message));

    const auto unreadable
        = [&] { return platform::Error(fileTag(file) + ": no se reconoce la disposición de los datos"); };
    char **formats = nullptr;
    const int fields = cmsIT8EnumDataFormat(it8.get(), &formats);
    const int sets = int(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
    struct Band
    {
        double nm;
        int column;
    };
    std::vector<Band> bands;
    int nameColumn = -1, idColumn = -1;
    for (int c = 0; c < fields && formats; ++c) {
        const std::string_view field = formats[c] ? formats[c] : "";
        if (field == "SAMPLE_NAME")
            nameColumn = c;
        else if (field == "SAMPLE_ID")
            idColumn = c;
        else if (field.starts_with("SPEC_")) {
            double nm = 0;
            const auto digits = field.substr(5);
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), nm);
            if (result.ec == std::errc() && result.ptr == digits.data() + digits.size())
                bands.push_back({nm, c});
        }
    }
    if (bands.empty() || sets <= 0)
        throw unreadable();
    std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.nm < b.nm; });
    if (nameColumn < 0)
        nameColumn = idColumn;
    auto bandWavelengths = std::make_shared<std::vector<double>>();
    for (const Band &band : bands)
        bandWavelengths->push_back(band.nm);
    const std::shared_ptr<const std::vector<double>> wavelengths = std::move(bandWavelengths);

    double norm = 100.0;
    if (cmsIT8GetProperty(it8.get(), "SPECTRAL_NORM"))
        norm = cmsIT8GetPropertyDbl(it8.get(), "SPECTRAL_NORM");
    if (!(norm > 0))
        throw platform::Error(fileTag(file) + ": SPECTRAL_NORM no válido (" + numberText(norm) + ")");

    std::vector<RawSpectrum> spectra(static_cast<std::size_t>(sets));
    for (int set = 0; set < sets; ++set) {
        RawSpectrum &spectrum = spectra[static_cast<std::size_t>(set)];
        const char *name = nameColumn >= 0 ? cmsIT8GetDataRowCol(it8.get(), set, nameColumn) : nullptr;
        if (name && *name)
            spectrum.name = name;
        else {
            spectrum.name = std::string(baseName);
            if (set > 0) {
                spectrum.name.push_back(' ');
                spectrum.name.append(std::to_string(set + 1));
            }
        }
        spectrum.scale = kind == ValueKind::Absorbance ? Scale::Absorbance : Scale::PercentTransmittance;
        spectrum.wavelengths = wavelengths;
        for (const Band &band : bands) {
            const char *text = cmsIT8GetDataRowCol(it8.get(), set, band.column);
            double value = 0;
            const std::string_view digits = text ? text : "";
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
                throw platform::Error(fileTag(file) + ", muestra «" + spectrum.name + "»: «"
                                      + std::string(digits) + "» no es un número");
            if (spectrum.scale == Scale::PercentTransmittance && norm != 100.0)
                value *= 100.0 / norm;
            spectrum.values.push_back(value);
        }
    }
    return spectra;
}

} // namespace spectra
