/*
 * Turns the bytes of a GRAMS SPC file, in the old layout or the new, into one raw spectrum per
 * subfile. The bytes must have passed isGramsSpc, because the parser does not itself test for a
 * whole header. The version byte picks the layout; either path notes the axis codes and the memo,
 * then walks the subfiles with a running offset, checking each count from the file against the
 * bytes before it sizes a vector. Names come last, from the memo. readGramsSpc then insists on
 * nanometres and labels the values with their scale, leaving the numbers as stored.
 */
#include "spectra/gramsspc.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/instrumenttext.h"

#include <cmath>
#include <memory>

namespace spectra {

namespace {

// The header's flags byte.
constexpr unsigned kShortY = 0x01; // TSPREC: 16-bit integer Y
constexpr unsigned kMultifile = 0x04; // TMULTI
constexpr unsigned kEachSubfileX = 0x40; // TXYXYS: every subfile its own X
constexpr unsigned kSharedX = 0x80; // TXVALS: an X array after the header

// The version is the file's second byte; only kNewBig has its fields most significant byte first.
constexpr unsigned char kNewLittle = 0x4B, kNewBig = 0x4C, kOld = 0x4D;
constexpr std::size_t kNewHeader = 512, kOldHeader = 256, kSubheader = 32;
// The old format's first subheader is the last 32 bytes of its header.
constexpr std::size_t kOldFirstSubfile = kOldHeader - kSubheader;
// The lowest value of a signed byte, used as a mark: the Y values are 32-bit floats and no power
// of two applies.
constexpr int kFloatExponent = -128;

constexpr int kXNanometres = 3;
constexpr int kYAbsorbance = 2, kYTransmittance = 128;

[[noreturn]] void truncated(const std::string &file, const std::string &what)
{
    throw platform::Error(fileTag(file) + ": archivo GRAMS SPC incompleto (" + what + ")");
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
    // Reads the first two bytes unconditionally, so the caller must have made sure of them.
    Parser(std::string_view bytes, const std::string &file, std::string_view baseName)
        : m_file(file), m_fields(bytes, bytes.size() > 1 && static_cast<unsigned char>(bytes[1]) == kNewBig),
          m_old(static_cast<unsigned char>(bytes[1]) == kOld), m_flags(static_cast<unsigned char>(bytes[0])),
          m_baseName(baseName)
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
        const int fileExponent = m_fields.get<std::int8_t>(3);
        const std::int32_t points = m_fields.get<std::int32_t>(4);
        const double first = m_fields.get<double>(8), last = m_fields.get<double>(16);
        const std::int32_t declaredSubfiles = m_fields.get<std::int32_t>(24);
        parsed.xType = m_fields.get<std::uint8_t>(28);
        // Read as unsigned, so that transmittance arrives as 128 and not as -128.
        parsed.yType = m_fields.get<std::uint8_t>(29);
        m_memo = m_fields.text(88, 130);

        const bool multifile = m_flags & kMultifile;
        // A single-subfile file may leave the count at 0.
        const std::int64_t subfiles = multifile ? std::int64_t(declaredSubfiles) : 1;
        std::size_t at = kNewHeader;

        // Tested before kSharedX, so a file with both flags is read with an X array per subfile,
        // and the header's point count is not used. The declared number of subfiles reserves
        // nothing: too large a number ends at the first subheader the bytes lack, and zero or less
        // leaves the list empty, which parse refuses.
        if (m_flags & kEachSubfileX) {
            // The subfiles follow one another, each with its own X; a
            // subfile directory, when there is one, lies after them.
            for (std::int64_t s = 0; s < subfiles; ++s) {
                // subheader moves `at` on by 32 bytes, to the subfile's X array; its Y values
                // follow that array directly.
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

        if (points < 0 || !m_fields.holds(at, std::uint64_t(points), 4))
            missingData(points);
        std::shared_ptr<std::vector<double>> wavelengths;
        if (m_flags & kSharedX) {
            // One vector serves every subfile through the shared pointer, so many subfiles do not
            // multiply the wavelengths.
            wavelengths = std::make_shared<std::vector<double>>(floats(at, std::size_t(points)));
            at += std::size_t(points) * 4;
        } else {
            wavelengths = evenlySpaced(first, last, std::size_t(points));
        }
        readSequentialSubfiles(parsed, wavelengths, at, subfiles, fileExponent, multifile);
    }

    void parseOld(GramsFile &parsed)
    {
        const int fileExponent = m_fields.get<std::int16_t>(2);
        const float declaredPoints = m_fields.get<float>(4);
        const double first = m_fields.get<float>(8), last = m_fields.get<float>(12);
        parsed.xType = m_fields.get<std::uint8_t>(16);
        parsed.yType = m_fields.get<std::uint8_t>(17);
        m_memo = m_fields.text(64, 130);
        // The old header gives the count as a float: a whole number the
        // bytes can hold, or the file is refused.
        const bool whole
            = declaredPoints >= 0 && declaredPoints <= 1e12f && declaredPoints == std::floor(declaredPoints);
        // NaN fails the comparisons above, and their upper bound keeps the conversion to an
        // integer defined. Two bytes a point is the least a file can hold, so evenlySpaced never
        // allocates more than four times the file's size; the real width is checked subfile by
        // subfile later.
        if (!whole || !m_fields.holds(kOldHeader, std::uint64_t(declaredPoints), 2))
            missingData(numberText(declaredPoints));
        const std::size_t points = std::size_t(declaredPoints);
        const bool multifile = m_flags & kMultifile;
        // The old header does not count the subfiles: a multifile runs to
        // the end of the file.
        const std::size_t width = YCoding {0, bool(m_flags & kShortY)}.width();
        // Whole subfiles only; bytes left over at the end are ignored. With 100 points of 2 bytes
        // a subfile takes 232 bytes, so a file of 920 bytes holds (920 - 224) / 232 = 3. The
        // subheader's share keeps the divisor above zero when there are no points.
        const std::int64_t subfiles = multifile
            ? std::int64_t((m_fields.size() - kOldFirstSubfile) / (kSubheader + points * width))
            : 1;
        // Starting at 224 makes the first subheader end at 256, where the first Y values begin.
        readSequentialSubfiles(parsed, evenlySpaced(first, last, points), kOldFirstSubfile, subfiles,
                               fileExponent, multifile);
    }

    void readSequentialSubfiles(GramsFile &parsed, const std::shared_ptr<std::vector<double>> &wavelengths,
                                std::size_t at, std::int64_t subfiles, int fileExponent, bool multifile)
    {
        // All subfiles have as many points as the wavelengths they share; the count in each
        // subheader is ignored here.
        const std::size_t points = wavelengths->size();
        // Every subfile takes at least its subheader and 2-byte values: a
        // count the bytes cannot hold is refused before anything is sized.
        if (subfiles < 0 || !m_fields.holds(at, std::uint64_t(subfiles), kSubheader + points * 2))
            truncated(m_file, "declara " + std::to_string(subfiles) + " subarchivos");
        parsed.subfiles.reserve(std::size_t(subfiles));
        for (std::int64_t s = 0; s < subfiles; ++s) {
            const YCoding coding = subheader(at, s, fileExponent, multifile).second;
            // The check above allowed for 2 bytes a value; this one uses the subfile's real width,
            // known only once its subheader is read.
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
        if (!m_fields.holds(at, 1, kSubheader))
            truncated(m_file, "la subcabecera " + std::to_string(index + 1) + " pasa del final");
        const int subfileExponent = m_fields.get<std::int8_t>(at + 1);
        const std::int32_t points = m_fields.get<std::int32_t>(at + 16);
        at += kSubheader;
        // Each subfile of a multifile has its own exponent; a single spectrum takes the one in the
        // file's header.
        const YCoding coding {multifile ? subfileExponent : fileExponent, bool(m_flags & kShortY)};
        // A negative count becomes 0, so that it cannot turn into a huge unsigned size; parseNew
        // refuses 0 where it uses this count.
        return {std::size_t(std::max(points, 0)), coding};
    }

    // The caller must have checked that `count` values of the coding's width lie at `at`.
    RawSpectrum subfile(std::shared_ptr<const std::vector<double>> wavelengths, std::size_t at,
                        std::size_t count, YCoding coding) const
    {
        RawSpectrum raw;
        raw.wavelengths = std::move(wavelengths);
        raw.values.resize(count);
        // Stored integers are fractions of the full range times 2^exponent. With exponent 1, the
        // 16-bit value 16384 is 16384 × 2^(1-16) = 0.5. Floats do not use this factor.
        const double scale = std::ldexp(1.0, coding.exponent - (coding.width() == 2 ? 16 : 32));
        double *const out = raw.values.data();
        if (coding.exponent == kFloatExponent) {
            m_fields.getScaled<float>(at, count, 1.0, out);
        } else if (coding.width() == 2) {
            m_fields.getScaled<std::int16_t>(at, count, scale, out);
        } else if (m_old) { // high word first
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t offset = at + i * 4;
                // The high word carries the sign and the low word must be read unsigned: words
                // FFFF FFFF give -65536 + 65535 = -1, and 0001 8000 give 65536 + 32768 = 98304.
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
    const auto version = static_cast<unsigned char>(bytes[1]);
    const std::size_t header = version == kOld ? kOldHeader : kNewHeader;
    if (version != kNewLittle && version != kNewBig && version != kOld)
        return false;
    // The version bytes are also the letters K, L and M, so a text file may have one in second
    // place. A zero byte among the first 32 tells the binary header from ordinary text, and
    // requiring the full header lets the parser read its fixed offsets.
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
