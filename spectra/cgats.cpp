#include "spectra/cgats.h"

#include "compare/littlecmsmodule.h"
#include "platform/error.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

namespace spectra {

namespace {

const compare::LittleCmsFunctions &cgatsLcms()
{
    return compare::littleCms("No se pueden leer archivos CGATS");
}

// Little CMS reports its parser's errors through a context's log handler;
// each read gets its own context, so the message reaches the right caller.
struct ErrorLog
{
    std::string message;
};

void logError(cmsContext context, cmsUInt32Number, const char *text)
{
    auto *log = static_cast<ErrorLog *>(cgatsLcms().getContextUserData(context));
    if (!log || !log->message.empty())
        return;
    // A file read from memory has no name for Little CMS: its messages
    // start with ": " where the name would be, and end in a line feed.
    std::string_view message = text ? text : "";
    while (message.starts_with(':') || message.starts_with(' '))
        message.remove_prefix(1);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.remove_suffix(1);
    log->message = message;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Little CMS's lexer reads a whole number followed by an exponent ("1e3",
// "2E-2") as a name and glues the previous name to it ("a1e3"); the same
// value with a decimal point ("1.0e3") is read as a number. So every data
// value of that shape gets ".0" after its digits; everything else, quoted
// texts and the header included, is handed over untouched. Copies the
// bytes only when there is something to change.
std::string_view withReadableExponents(std::string_view bytes, std::string &storage)
{
    const auto needsPoint = [](std::string_view token) -> std::size_t {
        std::size_t i = token.starts_with('-') || token.starts_with('+') ? 1 : 0;
        const std::size_t digits = i;
        while (i < token.size() && isDigit(token[i]))
            ++i;
        if (i == digits || i + 1 >= token.size() || (token[i] != 'e' && token[i] != 'E'))
            return 0;
        const std::size_t mark = i++;
        if (token[i] == '-' || token[i] == '+')
            ++i;
        if (i == token.size())
            return 0;
        for (; i < token.size(); ++i)
            if (!isDigit(token[i]))
                return 0;
        return mark;
    };
    std::size_t copied = 0; // bytes[0, copied) are in storage already
    bool inData = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::size_t close = bytes.find(c, i + 1);
            i = close == std::string_view::npos ? bytes.size() : close + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[i])))
            ++i;
        const std::string_view token = bytes.substr(start, i - start);
        if (token == "BEGIN_DATA")
            inData = true;
        else if (token == "END_DATA")
            inData = false;
        else if (const std::size_t mark = inData ? needsPoint(token) : 0) {
            if (storage.empty())
                storage.reserve(bytes.size() + 64);
            storage.append(bytes.substr(copied, start + mark - copied));
            storage.append(".0");
            copied = start + mark;
        }
    }
    if (copied == 0)
        return bytes;
    storage.append(bytes.substr(copied));
    return storage;
}

// A count as CGATS writes it: a whole decimal number and nothing else.
std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct ContextDeleter
{
    void operator()(cmsContext context) const { cgatsLcms().deleteContext(context); }
};
struct It8Deleter
{
    void operator()(void *it8) const { cgatsLcms().it8Free(it8); }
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

std::vector<RawSpectrum> readCgats(std::string_view bytes, const std::string &file, std::string_view baseName,
                                   ValueKind kind)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Little CMS asserts (aborts) on an empty buffer.
    if (bytes.empty())
        throw platform::Error(fileTag(file) + ": el archivo está vacío");
    std::string rewritten;
    bytes = withReadableExponents(bytes, rewritten);
    if (bytes.size() > std::numeric_limits<cmsUInt32Number>::max())
        throw platform::Error(fileTag(file) + ": el archivo pasa de 64 MiB");
    const compare::LittleCmsFunctions &lcms = cgatsLcms();
    ErrorLog log;
    const std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> context(
        lcms.createContext(nullptr, &log));
    if (!context)
        throw platform::Error("Out of memory");
    lcms.setLogErrorHandlerThr(context.get(), logError);
    const std::unique_ptr<void, It8Deleter> it8(
        lcms.it8LoadFromMem(context.get(), bytes.data(), cmsUInt32Number(bytes.size())));
    if (!it8)
        throw platform::Error(
            fileTag(file) + ": "
            + (log.message.empty() ? std::string("no es un archivo CGATS legible") : log.message));

    const auto unreadable
        = [&] { return platform::Error(fileTag(file) + ": no se reconoce la disposición de los datos"); };
    char **formats = nullptr;
    const int fields = lcms.it8EnumDataFormat(it8.get(), &formats);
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
    if (bands.empty())
        throw unreadable();
    // The sets are counted in the data, never taken from the declared count:
    // Little CMS reads a count such as "1e9" as 1 and checks only that. A
    // count that is not the number of sets present is refused.
    const char *const declared = lcms.it8GetProperty(it8.get(), "NUMBER_OF_SETS");
    std::size_t sets = 0;
    while (lcms.it8GetDataRowCol(it8.get(), int(sets), bands.front().column))
        ++sets;
    if (sets == 0)
        throw unreadable();
    if (!declared || wholeNumber(declared) != static_cast<long long>(sets))
        throw platform::Error(fileTag(file) + ": NUMBER_OF_SETS dice «"
                              + std::string(declared ? declared : "") + "» y hay " + std::to_string(sets)
                              + (sets == 1 ? " conjunto de datos" : " conjuntos de datos"));
    std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.nm < b.nm; });
    if (nameColumn < 0)
        nameColumn = idColumn;
    auto bandWavelengths = std::make_shared<std::vector<double>>();
    for (const Band &band : bands)
        bandWavelengths->push_back(band.nm);
    const std::shared_ptr<const std::vector<double>> wavelengths = std::move(bandWavelengths);

    double norm = 100.0;
    if (lcms.it8GetProperty(it8.get(), "SPECTRAL_NORM"))
        norm = lcms.it8GetPropertyDbl(it8.get(), "SPECTRAL_NORM");
    if (!(norm > 0))
        throw platform::Error(fileTag(file) + ": SPECTRAL_NORM no válido (" + numberText(norm) + ")");

    std::vector<RawSpectrum> spectra(sets);
    for (int set = 0; set < int(sets); ++set) {
        RawSpectrum &spectrum = spectra[static_cast<std::size_t>(set)];
        const char *name = nameColumn >= 0 ? lcms.it8GetDataRowCol(it8.get(), set, nameColumn) : nullptr;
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
            const char *text = lcms.it8GetDataRowCol(it8.get(), set, band.column);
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
