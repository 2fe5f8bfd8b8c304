#include "spectra/gramsspc.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/instrumenttext.h"

#include <cmath>
#include <memory>

namespace spectra {

namespace {

// The fields the reader uses, by their names in the format's description
// (SPCHDR, OSPCHDR, SUBHDR), as byte offsets.
namespace newHeader { // SPCHDR, 512 bytes
constexpr std::size_t ftflgs = 0, fversn = 1, fexp = 3, fnpts = 4, ffirst = 8, flast = 16, fnsub = 24,
                      fxtype = 28, fytype = 29, fcmnt = 88;
constexpr std::size_t size = 512;
} // namespace newHeader
namespace oldHeader { // OSPCHDR, 256 bytes, its last 32 the first subfile's subheader
constexpr std::size_t oexp = 2, onpts = 4, ofirst = 8, olast = 12, oxtype = 16, oytype = 17, ocmnt = 64,
                      osubh1 = 224;
constexpr std::size_t size = 256;
} // namespace oldHeader
namespace subheader { // SUBHDR, 32 bytes
constexpr std::size_t subexp = 1, subnpts = 16;
constexpr std::size_t size = 32;
} // namespace subheader
constexpr std::size_t kMemoLength = 130; // fcmnt, ocmnt

// The flags byte, ftflgs.
constexpr unsigned kShortY = 0x01; // TSPREC: 16-bit integer Y
constexpr unsigned kMultifile = 0x04; // TMULTI
constexpr unsigned kEachSubfileX = 0x40; // TXYXYS: every subfile its own X
constexpr unsigned kSharedX = 0x80; // TXVALS: an X array after the header

// fversn.
constexpr unsigned char kNewLittle = 0x4B, kNewBig = 0x4C, kOld = 0x4D;
constexpr int kFloatExponent = -128; // fexp, subexp: Y are 32-bit floats

constexpr int kXNanometres = 3;
constexpr int kYAbsorbance = 2, kYTransmittance = 128;

std::string incompleteText(const std::string &file)
{
    return fileTag(file) + ": archivo GRAMS SPC incompleto";
}

[[noreturn]] void truncated(const std::string &file, const std::string &what)
{
    throw platform::Error(incompleteText(file) + " (" + what + ")");
}

// Words for the refusal in readGramsSpc. Code 3, nanometres, has no case because that axis is
// never refused.
std::string xUnitName(int type)
{
    switch (type) {
    case 0:
        return "unidades arbitrarias";
    case 1:
        return "cm-1";
    case 2:
        return "µm";
    case 4:
        return "segundos";
    case 5:
        return "minutos";
    case 6:
        return "Hz";
    case 9:
        return "m/z";
    case 10:
        return "ppm";
    case 13:
        return "cm-1 (Raman)";
    case 14:
        return "eV";
    case 22:
        return "puntos";
    default:
        return "unidades de código " + std::to_string(type);
    }
}

// Codes 2 and 128 have no case: readGramsSpc accepts both, so neither comes here.
std::string yUnitName(int type)
{
    switch (type) {
    case 0:
        return "unidades arbitrarias";
    case 1:
        return "interferograma";
    case 3:
        return "Kubelka-Munk";
    case 4:
        return "cuentas";
    case 10:
        return "log(1/R)";
    case 11:
        return "porcentaje";
    case 12:
        return "intensidad";
    case 129:
        return "reflectancia";
    default:
        return "unidades de código " + std::to_string(type);
    }
}

// How one subfile's Y values are stored.
struct YCoding
{
    // The power of two that scales integer values, or kFloatExponent for floats.
    int exponent;
    bool shortInts;
    // The float mark wins over the short flag: exponent -128 means 4 bytes a value even when
    // shortInts is set.
    std::size_t width() const { return exponent == kFloatExponent || !shortInts ? 4 : 2; }
};

class Parser
{
public:
    Parser(std::string_view bytes, const std::string &file, std::string_view baseName)
        : m_file(file), m_fields(bytes,
                                 bytes.size() > newHeader::fversn
                                     && static_cast<unsigned char>(bytes[newHeader::fversn]) == kNewBig,
                                 incompleteText(file)),
          m_old(m_fields.get<std::uint8_t>(newHeader::fversn) == kOld),
          m_flags(m_fields.get<std::uint8_t>(newHeader::ftflgs)), m_baseName(baseName)
    { }

    GramsFile parse()
    {
        GramsFile parsed;
        if (m_old)
            parseOld(parsed);
        else
            parseNew(parsed);
        if (parsed.subfiles.empty())
            throw platform::Error(fileTag(m_file) + ": archivo GRAMS SPC sin subarchivos");
        // Has to follow the parsing, which sets m_memo and settles how many subfiles there are to
        // number.
        nameSubfiles(parsed.subfiles);
        return parsed;
    }

private:
    void parseNew(GramsFile &parsed)
    {
        const int fileExponent = m_fields.get<std::int8_t>(newHeader::fexp);
        const std::int32_t points = m_fields.get<std::int32_t>(newHeader::fnpts);
        const double first = m_fields.get<double>(newHeader::ffirst),
                     last = m_fields.get<double>(newHeader::flast);
        const std::int32_t declaredSubfiles = m_fields.get<std::int32_t>(newHeader::fnsub);
        parsed.xType = m_fields.get<std::uint8_t>(newHeader::fxtype);
        parsed.yType = m_fields.get<std::uint8_t>(newHeader::fytype);
        m_memo = m_fields.text(newHeader::fcmnt, kMemoLength);

        const bool multifile = m_flags & kMultifile;
        // A single-subfile file may leave the count at 0.
        const std::int64_t subfiles = multifile ? std::int64_t(declaredSubfiles) : 1;
        std::size_t at = newHeader::size;

        if (m_flags & kEachSubfileX) {
            // The subfiles follow one another, each with its own X; a
            // subfile directory, when there is one, lies after them.
            for (std::int64_t s = 0; s < subfiles; ++s) {
                const auto [count, coding] = subheader(at, s, fileExponent, multifile);
                // Every subfile takes at least one point's bytes, so that
                // what is kept per subfile stays within a few times the
                // bytes it came from.
                if (count == 0)
                    throw platform::Error(fileTag(m_file) + ": archivo GRAMS SPC dañado (el subarchivo "
                                          + std::to_string(s + 1) + " no tiene puntos)");
                if (!m_fields.holds(at, count, 4 + coding.width()))
                    missingData(count);
                auto wavelengths = std::make_shared<std::vector<double>>(floats(at, count));
                at += count * 4;
                parsed.subfiles.push_back(subfile(std::move(wavelengths), at, count, coding));
                at += count * coding.width();
            }
            return;
        }

        if (points < 0)
            missingData(points);
        std::shared_ptr<std::vector<double>> wavelengths;
        if (m_flags & kSharedX) {
            if (!m_fields.holds(at, std::uint64_t(points), 4))
                missingData(points);
            wavelengths = std::make_shared<std::vector<double>>(floats(at, std::size_t(points)));
            at += std::size_t(points) * 4;
        } else {
            // Only the subfiles back the count here: a subheader and values
            // of at least 2 bytes must fit before the axis is sized from it
            // (readSequentialSubfiles checks them all).
            if (!m_fields.holds(at, 1, subheader::size + std::uint64_t(points) * 2))
                missingData(points);
            wavelengths = evenlySpaced(first, last, std::size_t(points));
        }
        readSequentialSubfiles(parsed, wavelengths, at, subfiles, fileExponent, multifile);
    }

    void parseOld(GramsFile &parsed)
    {
        const int fileExponent = m_fields.get<std::int16_t>(oldHeader::oexp);
        const float declaredPoints = m_fields.get<float>(oldHeader::onpts);
        const double first = m_fields.get<float>(oldHeader::ofirst),
                     last = m_fields.get<float>(oldHeader::olast);
        parsed.xType = m_fields.get<std::uint8_t>(oldHeader::oxtype);
        parsed.yType = m_fields.get<std::uint8_t>(oldHeader::oytype);
        m_memo = m_fields.text(oldHeader::ocmnt, kMemoLength);
        // The old header gives the count as a float: a whole number the
        // bytes can hold, or the file is refused.
        const bool whole
            = declaredPoints >= 0 && declaredPoints <= 1e12f && declaredPoints == std::floor(declaredPoints);
        if (!whole || !m_fields.holds(oldHeader::size, std::uint64_t(declaredPoints), 2))
            missingData(numberText(declaredPoints));
        const std::size_t points = std::size_t(declaredPoints);
        const bool multifile = m_flags & kMultifile;
        // The old header does not count the subfiles: a multifile runs to
        // the end of the file, so bytes left over after the last whole
        // subfile are one cut short.
        const std::size_t width = YCoding {0, bool(m_flags & kShortY)}.width();
        const std::size_t subfileBytes = subheader::size + points * width;
        const std::size_t after = m_fields.size() - oldHeader::osubh1;
        const std::int64_t subfiles = multifile ? std::int64_t(after / subfileBytes) : 1;
        if (multifile && after % subfileBytes != 0)
            truncated(m_file, "falta el final del subarchivo " + std::to_string(subfiles + 1));
        readSequentialSubfiles(parsed, evenlySpaced(first, last, points), oldHeader::osubh1, subfiles,
                               fileExponent, multifile);
    }

    void readSequentialSubfiles(GramsFile &parsed, const std::shared_ptr<std::vector<double>> &wavelengths,
                                std::size_t at, std::int64_t subfiles, int fileExponent, bool multifile)
    {
        const std::size_t points = wavelengths->size();
        // Every subfile takes at least its subheader and 2-byte values: a
        // count the bytes cannot hold is refused before anything is sized.
        if (subfiles < 0 || !m_fields.holds(at, std::uint64_t(subfiles), subheader::size + points * 2))
            truncated(m_file, "declara " + std::to_string(subfiles) + " subarchivos");
        parsed.subfiles.reserve(std::size_t(subfiles));
        for (std::int64_t s = 0; s < subfiles; ++s) {
            const YCoding coding = subheader(at, s, fileExponent, multifile).second;
            if (!m_fields.holds(at, points, coding.width()))
                missingData(std::int64_t(points));
            parsed.subfiles.push_back(subfile(wavelengths, at, points, coding));
            at += points * coding.width();
        }
    }

    // Reads the subheader at `at` and moves past it: the subfile's own
    // point count (XYXY files) and how its Y is stored.
    std::pair<std::size_t, YCoding> subheader(std::size_t &at, std::int64_t index, int fileExponent,
                                              bool multifile)
    {
        if (!m_fields.holds(at, 1, subheader::size))
            truncated(m_file, "la subcabecera " + std::to_string(index + 1) + " pasa del final");
        const int subfileExponent = m_fields.get<std::int8_t>(at + subheader::subexp);
        const std::int32_t points = m_fields.get<std::int32_t>(at + subheader::subnpts);
        at += subheader::size;
        const YCoding coding {multifile ? subfileExponent : fileExponent, bool(m_flags & kShortY)};
        return {std::size_t(std::max(points, 0)), coding};
    }

    RawSpectrum subfile(std::shared_ptr<const std::vector<double>> wavelengths, std::size_t at,
                        std::size_t count, YCoding coding) const
    {
        RawSpectrum raw;
        raw.wavelengths = std::move(wavelengths);
        raw.values.resize(count);
        const double scale = std::ldexp(1.0, coding.exponent - (coding.width() == 2 ? 16 : 32));
        double *const out = raw.values.data();
        if (coding.exponent == kFloatExponent) {
            m_fields.getScaled<float>(at, count, 1.0, out);
        } else if (coding.width() == 2) {
            m_fields.getScaled<std::int16_t>(at, count, scale, out);
        } else if (m_old) { // high word first
            m_fields.require(at, count, 4);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t offset = at + i * 4;
                out[i] = (double(m_fields.get<std::int16_t>(offset)) * 65536.0
                          + m_fields.get<std::uint16_t>(offset + 2))
                    * scale;
            }
        } else {
            m_fields.getScaled<std::int32_t>(at, count, scale, out);
        }
        return raw;
    }

    std::vector<double> floats(std::size_t at, std::size_t count) const
    {
        std::vector<double> values(count);
        m_fields.getScaled<float>(at, count, 1.0, values.data());
        return values;
    }

    static std::shared_ptr<std::vector<double>> evenlySpaced(double first, double last, std::size_t points)
    {
        auto wavelengths = std::make_shared<std::vector<double>>(points);
        // The step is negative when the scan runs downwards: 780 to 380 nm in 401 points gives -1.
        // A single point has no step and lies at `first`.
        const double step = points > 1 ? (last - first) / double(points - 1) : 0.0;
        for (std::size_t i = 0; i < points; ++i)
            (*wavelengths)[i] = first + step * double(i);
        if (points > 1)
            wavelengths->back() = last; // exact, not first + accumulated steps
        return wavelengths;
    }

    // For integer counts; the text overload also serves the old header, whose float count may be
    // fractional or not a number.
    [[noreturn]] void missingData(std::int64_t points) const { missingData(std::to_string(points)); }
    [[noreturn]] void missingData(const std::string &points) const
    {
        truncated(m_file, "faltan datos: declara " + points + " puntos");
    }

    void nameSubfiles(std::vector<RawSpectrum> &subfiles) const
    {
        const std::string memo = instrumentText(m_memo);
        const std::string base = memo.empty() ? std::string(m_baseName) : memo;
        // The first subfile keeps the plain name and numbering starts at 2: a memo «Tinto» with
        // three subfiles gives «Tinto», «Tinto 2», «Tinto 3».
        for (std::size_t i = 0; i < subfiles.size(); ++i)
            subfiles[i].name = i == 0 ? base : base + " " + std::to_string(i + 1);
    }

    // Refers to the caller's string, as m_baseName views the caller's text; a Parser lives only
    // within one parseGramsSpc call.
    const std::string &m_file;
    BinaryFields m_fields;
    bool m_old;
    unsigned m_flags;
    std::string_view m_baseName;
    // Set by parseNew or parseOld, then read by nameSubfiles.
    std::string_view m_memo;
};

} // namespace

bool isGramsSpc(std::string_view bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto version = static_cast<unsigned char>(bytes[newHeader::fversn]);
    const std::size_t header = version == kOld ? oldHeader::size : newHeader::size;
    if (version != kNewLittle && version != kNewBig && version != kOld)
        return false;
    return bytes.size() >= header && bytes.substr(0, 32).find('\0') != std::string_view::npos;
}

GramsFile parseGramsSpc(std::string_view bytes, const std::string &file, std::string_view baseName)
{
    return Parser(bytes, file, baseName).parse();
}

// The unit of X must be nanometres whatever `kind` says, but a `kind` chosen by the user overrides
// the file's Y code: code 0 is refused under Detect and read as absorbance when absorbance is
// forced.
std::vector<RawSpectrum> readGramsSpc(std::string_view bytes, const std::string &file,
                                      std::string_view baseName, ValueKind kind)
{
    GramsFile parsed = parseGramsSpc(bytes, file, baseName);
    if (parsed.xType != kXNanometres)
        throw platform::Error(fileTag(file) + ": el eje X del archivo GRAMS SPC está en "
                              + xUnitName(parsed.xType) + "; ZINTRA necesita nm");
    Scale scale = Scale::Absorbance;
    if (kind == ValueKind::Transmittance)
        scale = Scale::PercentTransmittance;
    else if (kind == ValueKind::Detect && parsed.yType == kYTransmittance)
        scale = Scale::PercentTransmittance;
    else if (kind == ValueKind::Detect && parsed.yType != kYAbsorbance)
        throw platform::Error(fileTag(file) + ": el eje Y del archivo GRAMS SPC está en "
                              + yUnitName(parsed.yType)
                              + "; ZINTRA necesita absorbancia o transmitancia (elija qué son los valores)");
    for (RawSpectrum &subfile : parsed.subfiles)
        subfile.scale = scale;
    // A member of a local is not moved implicitly; without std::move the whole vector would be
    // copied.
    return std::move(parsed.subfiles);
}

} // namespace spectra
