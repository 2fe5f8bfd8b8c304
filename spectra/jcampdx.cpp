#include "spectra/jcampdx.h"

#include "platform/error.h"
#include "spectra/instrumenttext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace spectra {

namespace {

constexpr std::size_t kMaxPoints = 10'000'000;
// A number's text longer than this is no measurement.
constexpr std::size_t kMaxNumberChars = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string_view withoutComment(std::string_view text)
{
    const std::size_t comment = text.find("$$");
    return comment == std::string_view::npos ? text : text.substr(0, comment);
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The standard's comparison of labels: upper case, without blanks, "-",
// "/" and "_".
std::string labelKey(std::string_view label)
{
    std::string key;
    for (const char c : label)
        if (!isBlank(c) && c != '-' && c != '/' && c != '_')
            key.push_back(upper(c));
    return key;
}

// labelKey's key in a buffer, since the labels the reader knows are short;
// a longer one is kept in full.
class LabelKey
{
public:
    explicit LabelKey(std::string_view label)
    {
        for (const char c : label) {
            if (isBlank(c) || c == '-' || c == '/' || c == '_')
                continue;
            if (m_size < sizeof m_text)
                m_text[m_size] = upper(c);
            ++m_size;
        }
        if (m_size > sizeof m_text)
            m_long = labelKey(label);
    }
    std::string_view view() const
    {
        return m_size > sizeof m_text ? m_long : std::string_view(m_text, m_size);
    }
    template<std::size_t N> bool is(const char (&literal)[N]) const
    {
        return m_size == N - 1 && std::memcmp(m_text, literal, N - 1) == 0;
    }

private:
    char m_text[24];
    std::size_t m_size = 0;
    std::string m_long;
};

// A unit's text compared the same way, keeping "/" and "-" ("1/CM", "CM-1").
std::string unitKey(std::string_view unit)
{
    std::string key;
    for (const char c : unit)
        if (!isBlank(c))
            key.push_back(upper(c));
    return key;
}

// instrumentText, without its decoding for the usual title in ASCII alone
// (which is its own UTF-8): only the trimming of its ends is left.
std::string asciiTitle(std::string_view value)
{
    if (!std::all_of(value.begin(), value.end(), [](char c) { return std::uint8_t(c) < 0x80; }))
        return instrumentText(value);
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!value.empty() && space(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && space(value.back()))
        value.remove_suffix(1);
    return std::string(value);
}

// An AFFN number filling the whole text ("1", "-0.5", "+1.5E-3").
std::optional<double> affnNumber(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()
        || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A value as the table writes it, before YFACTOR: an integer in full
// ("123456", not "1,235e5"), anything else as the messages show numbers.
std::string writtenNumber(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return std::to_string(std::int64_t(value));
    return numberText(value);
}

// Multiplying by a factor; a factor that is 10^-k divides by 10^k, which
// is exact, so that the integers of a compressed table give the same
// doubles as the decimals of an AFFN one.
struct Factor
{
    double by = 1;
    bool divide = false;
    double operator()(double value) const { return divide ? value / by : value * by; }
};

struct Field
{
    double value = 0;
    int line = 0;
};

enum class Table { None, XyData, XyPoints, PeakTable, Ntuples };

// Where a line of an (X++(Y..Y)) table starts: its X as written (before
// XFACTOR) and the index of the point its first Y is (the previous line's
// last point when that Y is a check value).
struct LineStart
{
    int line = 0;
    double x = 0;
    std::size_t first = 0;
    std::size_t begin = 0; // the first point the line adds
};

struct Block
{
    int firstLine = 0;
    std::string title;
    bool titled = false;
    bool link = false;
    std::optional<Field> blocks;
    int children = 0;
    std::optional<Field> xFactor, yFactor, firstX, lastX, deltaX, nPoints;
    std::string xUnits, yUnits;
    Table table = Table::None;
    int dataLine = 0;
    std::vector<double> x; // (XY..XY) only, as written
    std::vector<double> y; // (X++(Y..Y)): times `stored`; (XY..XY): as written
    // (X++(Y..Y)): the factor the values were stored with, and where the
    // table's lines begin, to read them again when a ##YFACTOR= after them
    // changes it.
    Factor stored;
    double storedFactor = 1;
    std::size_t dataPos = 0;
    std::vector<int> lines;
    std::vector<LineStart> starts; // (X++(Y..Y)) only
};

// The state a DIF table carries from one line to the next.
struct DifState
{
    double y = 0; // the last Y, as written
    bool pendingCheck = false; // the last line ended in a DIF: the next begins with a check value
};

// One value of an ASDF line.
enum class Token { Value, Difference, Duplicate };

// What a character of an (X++(Y..Y)) line is, with the digit and sign a
// letter of the compressed forms stands for.
enum class Kind : std::uint8_t { Other, Separator, Digit, Sign, Squeezed, Difference, Duplicate, Dollar };
struct CharClass
{
    Kind kind = Kind::Other;
    std::int8_t lead = -1; // the digit a letter gives, -1 for none
    bool negative = false;
};

constexpr std::array<CharClass, 256> makeClasses()
{
    std::array<CharClass, 256> classes {};
    for (const char c : {' ', '\t', ','})
        classes[std::uint8_t(c)] = {Kind::Separator, -1, false};
    for (char c = '0'; c <= '9'; ++c)
        classes[std::uint8_t(c)] = {Kind::Digit, -1, false};
    classes[std::uint8_t('.')] = {Kind::Digit, -1, false};
    classes[std::uint8_t('+')] = {Kind::Sign, -1, false};
    classes[std::uint8_t('-')] = {Kind::Sign, -1, true};
    for (char c = '@'; c <= 'I'; ++c)
        classes[std::uint8_t(c)] = {Kind::Squeezed, std::int8_t(c - '@'), false};
    for (char c = 'a'; c <= 'i'; ++c)
        classes[std::uint8_t(c)] = {Kind::Squeezed, std::int8_t(c - 'a' + 1), true};
    classes[std::uint8_t('%')] = {Kind::Difference, 0, false};
    for (char c = 'J'; c <= 'R'; ++c)
        classes[std::uint8_t(c)] = {Kind::Difference, std::int8_t(c - 'I'), false};
    for (char c = 'j'; c <= 'r'; ++c)
        classes[std::uint8_t(c)] = {Kind::Difference, std::int8_t(c - 'i'), true};
    for (char c = 'S'; c <= 'Z'; ++c)
        classes[std::uint8_t(c)] = {Kind::Duplicate, std::int8_t(c - 'R'), false};
    classes[std::uint8_t('s')] = {Kind::Duplicate, 9, false};
    classes[std::uint8_t('$')] = {Kind::Dollar, -1, false};
    return classes;
}
constexpr std::array<CharClass, 256> kClasses = makeClasses();

constexpr double kNegativePowers[]
    = {1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
       1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr double kPowers[] = {1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

Factor factorOf(double factor)
{
    for (std::size_t k = 0; k < std::size(kNegativePowers); ++k)
        if (factor == kNegativePowers[k])
            return {kPowers[k], true};
    return {factor, false};
}

void applyFactor(std::vector<double> &values, double factor)
{
    if (factor == 1)
        return;
    const Factor f = factorOf(factor);
    if (f.divide)
        for (double &value : values)
            value /= f.by;
    else
        for (double &value : values)
            value *= f.by;
}

// The number of ASCII digits that begin the eight bytes (in memory order,
// the first in the low byte): a byte that is not a digit sets its top bit in
// the mask, and neither a carry nor a borrow reaches the bytes before it.
int leadingDigits(std::uint64_t chunk)
{
    const std::uint64_t notDigit
        = ((chunk + 0x4646464646464646) | (chunk - 0x3030303030303030)) & 0x8080808080808080;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// Eight digit values, one a byte (the first in the low byte, the most
// significant), as a number: the SWAR conversion of fast_float (Lemire,
// "Number parsing at a gigabyte per second", 2021). Zero bytes in front
// stand for fewer digits.
std::uint64_t eightDigits(std::uint64_t value)
{
    value = (value * 10) + (value >> 8);
    return (((value & 0x000000FF000000FF) * (100 + (1000000ULL << 32)))
            + (((value >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))))
        >> 32;
}

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

class Parser
{
public:
    Parser(std::string_view bytes, const std::string &file)
        : m_bytes(bytes), m_end(bytes.data() + bytes.size()), m_file(file)
    {
        if (m_bytes.starts_with("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    std::vector<JcampBlock> run()
    {
        std::string_view line;
        bool have = nextLine(line);
        while (have) {
            const std::string_view text = trimmed(line);
            if (!text.starts_with("##")) {
                // A record's further lines (a long comment, a structure) or
                // text between blocks.
                have = nextLine(line);
                continue;
            }
            have = record(text, line);
        }
        if (!m_stack.empty()) {
            const Block &open = m_stack.back();
            fail(open.firstLine, "el bloque «" + open.title + "» no termina con ##END=");
        }
        return std::move(m_out);
    }

private:
    [[noreturn]] void fail(int line, const std::string &problem) const
    {
        throw platform::Error(lineTag(m_file, line) + ": " + problem);
    }

    bool nextLine(std::string_view &line)
    {
        const std::size_t size = m_bytes.size();
        if (m_pos >= size)
            return false;
        const char *data = m_bytes.data();
        const char *begin = data + m_pos;
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size - m_pos));
        const char *end = lf ? lf : data + size;
        // A CR ends the line too (CR LF, or a lone CR).
        if (const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', std::size_t(end - begin))))
            end = cr;
        line = std::string_view(begin, std::size_t(end - begin));
        m_pos = std::size_t(end - data);
        if (m_pos < size && data[m_pos] == '\r')
            ++m_pos;
        if (m_pos < size && data[m_pos] == '\n')
            ++m_pos;
        ++m_line;
        return true;
    }

    // One labelled record beginning on the current line; returns whether
    // `line` holds the next line to look at.
    bool record(std::string_view text, std::string_view &line)
    {
        const int lineNo = m_line;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            fail(lineNo, "etiqueta sin «=» (" + std::string(withoutComment(text)) + ")");
        const LabelKey label(text.substr(2, equals - 2));
        const std::string_view value = trimmed(withoutComment(text.substr(equals + 1)));

        if (label.is("TITLE")) {
            if (m_stack.empty() || m_stack.back().link) {
                m_stack.emplace_back().firstLine = lineNo;
            } else {
                Block &open = m_stack.back();
                if (open.titled || open.table != Table::None)
                    fail(lineNo,
                         "##TITLE= dentro del bloque de la línea " + std::to_string(open.firstLine)
                             + ", que no tiene ##END=");
            }
            m_stack.back().title = asciiTitle(value);
            m_stack.back().titled = true;
            return nextLine(line);
        }
        if (label.is("END")) {
            if (m_stack.empty())
                fail(lineNo, "##END= sin bloque que cerrar");
            finish(m_stack.back());
            m_stack.pop_back();
            if (!m_stack.empty())
                ++m_stack.back().children;
            return nextLine(line);
        }
        if (m_stack.empty())
            m_stack.emplace_back().firstLine = lineNo; // labels before ##TITLE=
        Block &block = m_stack.back();

        if (label.is("DATATYPE")) {
            block.link = unitKey(value) == "LINK";
        } else if (label.is("BLOCKS")) {
            block.blocks = count(value, lineNo, "##BLOCKS=");
        } else if (label.is("XFACTOR")) {
            block.xFactor = factor(value, lineNo, "##XFACTOR=");
        } else if (label.is("YFACTOR")) {
            block.yFactor = factor(value, lineNo, "##YFACTOR=");
        } else if (label.is("FIRSTX")) {
            block.firstX = number(value, lineNo, "##FIRSTX=");
        } else if (label.is("LASTX")) {
            block.lastX = number(value, lineNo, "##LASTX=");
        } else if (label.is("DELTAX")) {
            block.deltaX = number(value, lineNo, "##DELTAX=");
        } else if (label.is("NPOINTS")) {
            block.nPoints = count(value, lineNo, "##NPOINTS=");
        } else if (label.is("XUNITS")) {
            block.xUnits = std::string(value);
        } else if (label.is("YUNITS")) {
            block.yUnits = std::string(value);
        } else if (label.is("XYDATA") || label.is("XYPOINTS")) {
            const std::string variables = unitKey(value);
            Table table = Table::None;
            if (variables == "(X++(Y..Y))" && label.is("XYDATA"))
                table = Table::XyData;
            else if (variables == "(XY..XY)")
                table = Table::XyPoints;
            else
                fail(lineNo,
                     "##" + std::string(label.view()) + "= con variables «" + std::string(value)
                         + "»; ZINTRA lee (X++(Y..Y)) y (XY..XY)");
            startTable(block, table, lineNo);
            return table == Table::XyData ? readXyData(block, line) : readXyPoints(block, line);
        } else if (label.is("PEAKTABLE") || label.is("PEAKASSIGNMENTS")) {
            startTable(block, Table::PeakTable, lineNo);
        } else if (label.is("NTUPLES")) {
            startTable(block, Table::Ntuples, lineNo);
        }
        return nextLine(line);
    }

    void startTable(Block &block, Table table, int lineNo) const
    {
        if (block.table != Table::None)
            fail(lineNo, "el bloque ya tiene datos en la línea " + std::to_string(block.dataLine));
        block.table = table;
        block.dataLine = lineNo;
        if (table == Table::XyData) {
            block.storedFactor = block.yFactor ? block.yFactor->value : 1.0;
            block.stored = factorOf(block.storedFactor);
            block.dataPos = m_pos;
            block.starts = std::move(m_spareStarts); // its room, kept from the last table
            block.starts.clear();
        }
        // Room for the declared points, as far as the bytes left can back
        // them (one a byte).
        if (block.nPoints && (table == Table::XyData || table == Table::XyPoints)) {
            const std::size_t room = std::min(
                {std::size_t(block.nPoints->value), m_bytes.size() - m_pos, kMaxPoints - m_points});
            block.y.reserve(room);
            if (table == Table::XyPoints) {
                block.x.reserve(room);
                block.lines.reserve(room);
            }
        }
    }

    Field number(std::string_view value, int lineNo, const char *label) const
    {
        const std::optional<double> parsed = affnNumber(value);
        if (!parsed)
            fail(lineNo, std::string(label) + " no es un número («" + std::string(value) + "»)");
        return {*parsed, lineNo};
    }

    Field factor(std::string_view value, int lineNo, const char *label) const
    {
        const Field field = number(value, lineNo, label);
        if (field.value == 0)
            fail(lineNo, std::string(label) + " no puede ser 0");
        return field;
    }

    Field count(std::string_view value, int lineNo, const char *label) const
    {
        const std::optional<double> parsed = affnNumber(value);
        if (!parsed || *parsed < 0 || *parsed != std::floor(*parsed) || *parsed > 1e12)
            fail(lineNo, std::string(label) + " no es un número de puntos («" + std::string(value) + "»)");
        return {*parsed, lineNo};
    }

    void addPoint(Block &block, double y)
    {
        if (++m_points > kMaxPoints) [[unlikely]]
            fail(m_line, "más de 10 millones de puntos");
        block.y.push_back(block.stored(y));
    }

    // The digits of a number from p on, after `lead` (a digit a letter gave,
    // or -1): an integer on the fast path; with a decimal point or an
    // exponent (only where `exponent` allows: AFFN and PAC), through
    // from_chars on the same text.
    double magnitude(const char *&p, const char *end, int lead, bool decimals, bool exponent) const
    {
        const char *start = p;
        std::uint64_t integer = lead >= 0 ? std::uint64_t(lead) : 0;
        int digits = lead >= 0 ? 1 : 0;
        while (p < end && *p >= '0' && *p <= '9') {
            integer = integer * 10 + std::uint64_t(*p - '0');
            ++digits;
            ++p;
        }
        bool simple = digits <= 18;
        if (decimals && p < end && *p == '.') {
            simple = false;
            ++p;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (exponent && p + 1 < end && (*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-') && p + 2 < end
            && p[2] >= '0' && p[2] <= '9') {
            simple = false;
            p += 2;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (simple)
            return double(integer);
        char text[kMaxNumberChars + 2];
        std::size_t length = 0;
        if (lead >= 0)
            text[length++] = char('0' + lead);
        if (std::size_t(p - start) > kMaxNumberChars)
            fail(m_line, "número demasiado largo");
        std::memcpy(text + length, start, std::size_t(p - start));
        length += std::size_t(p - start);
        double value = 0;
        const auto result = std::from_chars(text, text + length, value);
        if (result.ec != std::errc() || result.ptr != text + length || !std::isfinite(value))
            fail(m_line, "«" + std::string(text, length) + "» no es un número");
        return value;
    }

    [[noreturn]] void badCharacter(char c) const
    {
        if (c == '?')
            fail(m_line, "valor desconocido («?»)");
        fail(m_line, "«" + std::string(1, c) + "» no es un número ni una cifra comprimida");
    }

    // Lines until the next "##"; returns whether `line` holds that one.
    bool readXyData(Block &block, std::string_view &line)
    {
        DifState state;
        const char *data = m_bytes.data();
        while (m_pos < m_bytes.size()) {
            if (const char *stop = quickLine(block, data + m_pos, state)) {
                ++m_line;
                m_pos = std::size_t(stop - data);
                if (m_pos < m_bytes.size() && data[m_pos] == '\r')
                    ++m_pos;
                if (m_pos < m_bytes.size() && data[m_pos] == '\n')
                    ++m_pos;
                continue;
            }
            nextLine(line);
            const char *p = line.data();
            const char *end = p + line.size();
            while (p < end && isBlank(*p))
                ++p;
            if (end - p >= 2 && p[0] == '#' && p[1] == '#')
                return true;
            xyDataLine(block, p, end, state);
        }
        return false;
    }

    // The digits at p, eight at a time, after `lead` (the digit a letter
    // gave, or 0): sets `value` and returns how many there are; -1 when
    // there are more than 16 or a decimal point follows, or when the file
    // ends too near (the bytes after the digits are looked at).
    [[gnu::always_inline]] int quickDigits(const char *p, std::uint64_t lead, std::uint64_t &value) const
    {
        if (m_end - p < 16)
            return -1;
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        int n = leadingDigits(chunk);
        // Two shifts: without digits the shift is 64 in all, more than one
        // shift may be.
        int shift = 32 - 4 * n;
        value = lead * kPowersOfTen[n] + eightDigits(((chunk - 0x3030303030303030) << shift) << shift);
        if (n == 8) [[unlikely]] {
            if (m_end - p < 24)
                return -1;
            std::memcpy(&chunk, p + 8, 8);
            const int more = leadingDigits(chunk);
            if (more == 8)
                return -1;
            shift = 32 - 4 * more;
            value
                = value * kPowersOfTen[more] + eightDigits(((chunk - 0x3030303030303030) << shift) << shift);
            n += more;
        }
        if (p[n] == '.')
            return -1;
        return n;
    }

    // Most lines of a table are plain: an unsigned integer X, then
    // integers in any of the forms, with no decimals, exponents, comments,
    // unknown values or faults. Such a line is read here in one pass, its
    // end found by the reading itself; it gives the points, X and DIF state
    // that xyDataLine gives. Returns where the line ends (its CR or LF, or
    // the file's end); or null, having changed nothing, when the line needs
    // xyDataLine (which also gives every refusal).
    const char *quickLine(Block &block, const char *p, DifState &state)
    {
        std::uint64_t x = 0;
        int n = quickDigits(p, 0, x);
        if (n <= 0)
            return nullptr;
        p += n;
        if ((*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-'))
            return nullptr;

        std::vector<double> &values = block.y;
        const Factor stored = block.stored;
        const std::size_t before = values.size();
        const std::size_t room = kMaxPoints - m_points; // m_points never passes kMaxPoints
        std::size_t first = before;
        bool firstOnLine = true, duplicated = false;
        enum class Last { None, Value, Difference } last = Last::None;
        double difference = 0;
        double y = state.y;
        bool pendingCheck = state.pendingCheck;
        const auto giveUp = [&]() -> const char * {
            values.resize(before);
            return nullptr;
        };
        while (true) {
            if (p == m_end)
                break;
            const CharClass c = kClasses[std::uint8_t(*p)];
            std::uint64_t v = 0;
            if (c.kind == Kind::Difference) [[likely]] {
                if (firstOnLine)
                    return giveUp();
                if ((n = quickDigits(p + 1, std::uint64_t(c.lead), v)) < 0)
                    return giveUp();
                p += 1 + n;
                difference = c.negative ? -double(v) : double(v);
                y += difference;
                if (values.size() - before >= room)
                    return giveUp();
                values.push_back(stored(y));
                last = Last::Difference;
                duplicated = false;
                firstOnLine = false;
                continue;
            }
            switch (c.kind) {
            case Kind::Separator:
                ++p;
                continue;
            case Kind::Squeezed:
            case Kind::Digit:
            case Kind::Sign: {
                const bool affn = c.kind != Kind::Squeezed;
                if (c.kind == Kind::Sign && !(p + 1 < m_end && std::uint8_t(p[1] - '0') < 10))
                    return giveUp();
                const char *digits = c.kind == Kind::Digit ? p : p + 1;
                if ((n = quickDigits(digits, c.lead >= 0 ? std::uint64_t(c.lead) : 0, v)) < 0
                    || (affn && n == 0))
                    return giveUp();
                p = digits + n;
                if (affn && (*p == 'E' || *p == 'e'))
                    return giveUp();
                const double value = c.negative ? -double(v) : double(v);
                if (firstOnLine && pendingCheck) {
                    if (std::abs(value - y) > 1e-9 * std::max(1.0, std::abs(y)))
                        return giveUp();
                    first = before - 1;
                    pendingCheck = false;
                    last = Last::None;
                } else {
                    y = value;
                    if (values.size() - before >= room)
                        return giveUp();
                    values.push_back(stored(y));
                    last = Last::Value;
                }
                duplicated = false;
                firstOnLine = false;
                continue;
            }
            case Kind::Duplicate: {
                if (last == Last::None || duplicated)
                    return giveUp();
                if ((n = quickDigits(p + 1, std::uint64_t(c.lead), v)) < 0)
                    return giveUp();
                p += 1 + n;
                if (v > room - (values.size() - before) + 1)
                    return giveUp();
                for (std::uint64_t k = 1; k < v; ++k) {
                    if (last == Last::Difference)
                        y += difference;
                    values.push_back(stored(y));
                }
                duplicated = true;
                firstOnLine = false;
                continue;
            }
            case Kind::Difference:
            case Kind::Dollar:
            case Kind::Other:
                break;
            }
            if (*p == '\r' || *p == '\n')
                break;
            return giveUp();
        }
        m_points += values.size() - before;
        state.y = y;
        state.pendingCheck = firstOnLine ? pendingCheck : last == Last::Difference;
        block.starts.push_back({m_line + 1, double(x), first, before});
        return p;
    }

    void xyDataLine(Block &block, const char *p, const char *end, DifState &state)
    {
        if (p == end || (end - p >= 2 && p[0] == '$' && p[1] == '$'))
            return;
        // The line's X, in AFFN.
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
            fail(m_line, "la línea no empieza con la X");
        double x = magnitude(p, end, -1, true, true);
        if (negative)
            x = -x;

        const std::size_t before = block.y.size();
        std::size_t first = before;
        bool firstOnLine = true, duplicated = false;
        enum class Last { None, Value, Difference } last = Last::None;
        double difference = 0;
        double y = state.y;
        while (true) {
            while (p < end && kClasses[std::uint8_t(*p)].kind == Kind::Separator)
                ++p;
            if (p == end)
                break;
            const CharClass c = kClasses[std::uint8_t(*p)];
            Token token = Token::Value;
            bool affn = false;
            switch (c.kind) {
            case Kind::Separator:
                continue; // not reached
            case Kind::Digit:
                token = Token::Value;
                affn = true;
                break;
            case Kind::Sign:
                if (p + 1 == end || !((p[1] >= '0' && p[1] <= '9') || p[1] == '.'))
                    badCharacter(*p);
                token = Token::Value;
                affn = true;
                ++p;
                break;
            case Kind::Squeezed:
                token = Token::Value;
                ++p;
                break;
            case Kind::Difference:
                token = Token::Difference;
                ++p;
                break;
            case Kind::Duplicate:
                token = Token::Duplicate;
                ++p;
                break;
            case Kind::Dollar:
                if (p + 1 < end && p[1] == '$')
                    goto lineEnd;
                badCharacter(*p);
            case Kind::Other:
                badCharacter(*p);
            }
            {
                // The usual token, up to eight digits after its letter, read
                // at once; decimals, exponents and longer numbers go the
                // long way.
                double v;
                const char *q = p;
                std::uint64_t digits = c.lead >= 0 ? std::uint64_t(c.lead) : 0;
                if (m_end - p >= 8) {
                    std::uint64_t chunk;
                    std::memcpy(&chunk, p, 8);
                    const int n = leadingDigits(chunk);
                    if (n > 0 && p + n <= end) {
                        // The bytes after the digits may borrow; only the
                        // bytes shifted out see it.
                        const std::uint64_t values = (chunk - 0x3030303030303030) << (8 * (8 - n));
                        digits = digits * kPowersOfTen[n] + eightDigits(values);
                        q = p + n;
                    }
                }
                if ((c.lead >= 0 || q > p) && (q == end || !(*q == '.' || (std::uint8_t(*q - '0') < 10)))
                    && !(affn && q < end && (*q == 'E' || *q == 'e'))) {
                    v = double(digits);
                    p = q;
                } else {
                    v = magnitude(p, end, c.lead, token != Token::Duplicate, affn);
                }
                switch (token) {
                case Token::Value: {
                    const double value = c.negative ? -v : v;
                    if (firstOnLine && state.pendingCheck) {
                        // The Y check: the previous line's last value again.
                        if (std::abs(value - y) > 1e-9 * std::max(1.0, std::abs(y)))
                            fail(m_line,
                                 "el valor de comprobación (" + writtenNumber(value)
                                     + ") no coincide con el último de la línea anterior (" + writtenNumber(y)
                                     + ")");
                        first = before - 1;
                        state.pendingCheck = false;
                        last = Last::None; // nothing on this line for a DUP to repeat
                        break;
                    }
                    y = value;
                    addPoint(block, y);
                    last = Last::Value;
                    break;
                }
                case Token::Difference:
                    if (firstOnLine)
                        fail(m_line, "la línea empieza con una diferencia (DIF) en lugar de un valor");
                    difference = c.negative ? -v : v;
                    y += difference;
                    addPoint(block, y);
                    last = Last::Difference;
                    break;
                case Token::Duplicate: {
                    if (last == Last::None || duplicated)
                        fail(m_line, "repetición (DUP) sin valor que repetir");
                    if (v < 1 || v > double(kMaxPoints) || m_points + std::size_t(v) - 1 > kMaxPoints)
                        fail(m_line, "más de 10 millones de puntos");
                    for (std::size_t k = 1; k < std::size_t(v); ++k) {
                        if (last == Last::Difference)
                            y += difference;
                        addPoint(block, y);
                    }
                    break;
                }
                }
            }
            duplicated = token == Token::Duplicate;
            firstOnLine = false;
        }
    lineEnd:
        state.y = y;
        if (!firstOnLine) // a line with its X alone changes nothing
            state.pendingCheck = last == Last::Difference;
        block.starts.push_back({m_line, x, first, before});
    }

    bool readXyPoints(Block &block, std::string_view &line)
    {
        bool wantX = true;
        int lastData = m_line;
        while (nextLine(line)) {
            const char *p = line.data();
            const char *end = p + line.size();
            while (p < end && isBlank(*p))
                ++p;
            if (end - p >= 2 && p[0] == '#' && p[1] == '#') {
                if (!wantX)
                    fail(lastData, "falta la Y del último punto");
                return true;
            }
            if (p < end)
                lastData = m_line;
            while (true) {
                while (p < end && (isBlank(*p) || *p == ',' || *p == ';'))
                    ++p;
                if (p == end || (*p == '$' && p + 1 < end && p[1] == '$'))
                    break;
                bool negative = false;
                if (*p == '+' || *p == '-') {
                    negative = *p == '-';
                    ++p;
                }
                if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) {
                    if (p < end && *p == '?')
                        fail(m_line, "valor desconocido («?»)");
                    fail(m_line, "«" + std::string(1, p < end ? *p : p[-1]) + "» no es un número");
                }
                double value = magnitude(p, end, -1, true, true);
                if (negative)
                    value = -value;
                if (p < end && !(isBlank(*p) || *p == ',' || *p == ';' || *p == '$'))
                    fail(m_line, "«" + std::string(1, *p) + "» no es un número");
                if (wantX) {
                    if (m_points + 1 > kMaxPoints)
                        fail(m_line, "más de 10 millones de puntos");
                    block.x.push_back(value);
                } else {
                    addPoint(block, value);
                    block.lines.push_back(m_line);
                }
                wantX = !wantX;
            }
        }
        if (!wantX)
            fail(lastData, "falta la Y del último punto");
        return false;
    }

    // A block's ##END=: its spectrum, if it has one, goes out.
    void finish(Block &block)
    {
        if (block.link && block.blocks && double(block.children) != block.blocks->value)
            fail(block.blocks->line,
                 "##BLOCKS= dice " + std::to_string(std::int64_t(block.blocks->value)) + " bloques y hay "
                     + std::to_string(block.children));
        if (block.table == Table::None)
            return;
        JcampBlock out;
        out.title = std::move(block.title);
        out.xUnits = std::move(block.xUnits);
        out.yUnits = std::move(block.yUnits);
        out.dataLine = block.dataLine;
        if (block.table == Table::PeakTable || block.table == Table::Ntuples) {
            out.leftOut = lineTag(m_file, block.dataLine) + ": "
                + (block.table == Table::PeakTable ? "tabla de picos, no un espectro"
                                                   : "datos en ##NTUPLES=, que ZINTRA no lee");
            m_out.push_back(std::move(out));
            return;
        }
        const double yFactor = block.yFactor ? block.yFactor->value : 1.0;
        if (block.table == Table::XyData && yFactor != block.storedFactor)
            readAgain(block, yFactor);
        const double xFactor = block.xFactor ? block.xFactor->value : 1.0;
        if (block.table == Table::XyPoints) {
            applyFactor(block.x, xFactor);
            checkPoints(block, block.x, xFactor);
            out.spectrum.wavelengths = shared(std::move(block.x));
        } else {
            out.spectrum.wavelengths = xyDataX(block, xFactor);
        }
        if (block.table == Table::XyPoints)
            applyFactor(block.y, yFactor);
        else {
            // Each point's line, from where each line's points begin.
            block.lines.resize(block.y.size());
            for (std::size_t j = 0; j < block.starts.size(); ++j) {
                const std::size_t to
                    = j + 1 < block.starts.size() ? block.starts[j + 1].begin : block.y.size();
                std::fill(block.lines.begin() + std::ptrdiff_t(block.starts[j].begin),
                          block.lines.begin() + std::ptrdiff_t(to), block.starts[j].line);
            }
        }
        out.spectrum.values = std::move(block.y);
        out.spectrum.lines = std::make_shared<const std::vector<int>>(std::move(block.lines));
        m_out.push_back(std::move(out));
        if (block.starts.capacity() > m_spareStarts.capacity())
            m_spareStarts = std::move(block.starts);
    }

    // An (X++(Y..Y)) table read again with the factor of a ##YFACTOR= that
    // came after it: its values were stored with the one before.
    void readAgain(Block &block, double factor)
    {
        const std::size_t pos = m_pos;
        const int line = m_line;
        m_points -= block.y.size();
        block.y.clear();
        block.starts.clear();
        block.storedFactor = factor;
        block.stored = factorOf(factor);
        m_pos = block.dataPos;
        m_line = block.dataLine;
        std::string_view text;
        readXyData(block, text);
        m_pos = pos;
        m_line = line;
    }

    void checkCount(const Block &block, std::size_t points) const
    {
        if (block.nPoints && block.nPoints->value != double(points))
            fail(block.dataLine,
                 "##NPOINTS= dice " + std::to_string(std::int64_t(block.nPoints->value))
                     + " puntos y los datos tienen " + std::to_string(points));
    }

    // (XY..XY): the declared counts and ends against the points.
    void checkPoints(const Block &block, const std::vector<double> &x, double xFactor) const
    {
        checkCount(block, x.size());
        if (x.empty())
            return;
        const auto near = [&](double a, double b) {
            return std::abs(a - b) <= 0.5 * std::abs(xFactor) + 1e-9 * std::max(std::abs(a), std::abs(b));
        };
        if (block.firstX && !near(block.firstX->value, x.front()))
            fail(block.firstX->line,
                 "##FIRSTX= (" + numberText(block.firstX->value) + ") no es la X del primer punto ("
                     + numberText(x.front()) + ")");
        if (block.lastX && !near(block.lastX->value, x.back()))
            fail(block.lastX->line,
                 "##LASTX= (" + numberText(block.lastX->value) + ") no es la X del último punto ("
                     + numberText(x.back()) + ")");
    }

    // The samples of a LINK file share their X when it is the same.
    std::shared_ptr<const std::vector<double>> shared(std::vector<double> &&x)
    {
        m_lastEvenX.reset();
        if (!m_lastX || *m_lastX != x)
            m_lastX = std::make_shared<const std::vector<double>>(std::move(x));
        return m_lastX;
    }

    // (X++(Y..Y)): each point's X from the declared first and last X and the
    // count, each line's X checked against it; or from the lines' X and
    // ##DELTAX= when the file declares no last X or count.
    std::shared_ptr<const std::vector<double>> xyDataX(const Block &block, double xFactor)
    {
        const std::size_t n = block.y.size();
        if (block.firstX && block.lastX && block.nPoints) {
            // The declared count gives the step, so that a lost point shows
            // as the first line whose X no longer fits.
            const double declared = block.nPoints->value;
            const double first = block.firstX->value, lastValue = block.lastX->value;
            const double step = declared > 1 ? (lastValue - first) / (declared - 1) : 0.0;
            if (block.deltaX
                && std::abs(block.deltaX->value * (declared - 1) - (lastValue - first))
                    > 0.5 * std::abs(block.deltaX->value))
                fail(block.deltaX->line,
                     "##DELTAX= (" + numberText(block.deltaX->value)
                         + ") no concuerda con ##FIRSTX=, ##LASTX= y ##NPOINTS= (paso " + numberText(step)
                         + ")");
            const auto xAt = [&](std::size_t i) {
                return i + 1 == n && n > 1 && double(n) == declared ? lastValue : first + double(i) * step;
            };
            const double tolerance = 0.5 * std::max(std::abs(step), std::abs(xFactor)) * (1 + 1e-9);
            for (const LineStart &start : block.starts) {
                if (start.first >= n)
                    continue;
                const double written = start.x * xFactor;
                if (std::abs(written - xAt(start.first)) > tolerance)
                    fail(start.line,
                         "la X de la línea (" + numberText(written) + ") no es la de su primer punto ("
                             + numberText(xAt(start.first)) + ")");
            }
            checkCount(block, n);
            // The blocks of a LINK file mostly declare the same X.
            const EvenX even {first, lastValue, n};
            if (m_lastX && m_lastEvenX && *m_lastEvenX == even)
                return m_lastX;
            std::vector<double> x(n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = xAt(i);
            std::shared_ptr<const std::vector<double>> out = shared(std::move(x));
            m_lastEvenX = even;
            return out;
        }
        std::vector<double> x(n);
        if (!block.deltaX)
            fail(block.dataLine,
                 "faltan ##FIRSTX=, ##LASTX= y ##NPOINTS= (o ##DELTAX=) para dar la X de cada punto");
        checkCount(block, n);
        const double step = block.deltaX->value;
        for (std::size_t j = 0; j < block.starts.size(); ++j) {
            const std::size_t from = block.starts[j].first;
            const std::size_t to = j + 1 < block.starts.size() ? block.starts[j + 1].first : n;
            const double origin = block.starts[j].x * xFactor;
            for (std::size_t i = from; i < to && i < n; ++i)
                x[i] = origin + double(i - from) * step;
        }
        if (n > 0) {
            Block declared;
            declared.firstX = block.firstX;
            declared.lastX = block.lastX;
            checkPoints(declared, x, std::max(std::abs(xFactor), std::abs(step)));
        }
        return shared(std::move(x));
    }

    std::string_view m_bytes;
    const char *m_end; // the file's end: eight bytes may be read at once up to it
    const std::string &m_file;
    std::size_t m_pos = 0;
    int m_line = 0;
    std::size_t m_points = 0;
    std::vector<Block> m_stack;
    std::vector<JcampBlock> m_out;
    std::vector<LineStart> m_spareStarts;
    std::shared_ptr<const std::vector<double>> m_lastX;
    // What m_lastX was made from, when it came from FIRSTX, LASTX and NPOINTS.
    struct EvenX
    {
        double first = 0, last = 0;
        std::size_t count = 0;
        bool operator==(const EvenX &) const = default;
    };
    std::optional<EvenX> m_lastEvenX;
};

enum class YKind { Absorbance, Transmittance, Other, Missing };

YKind yKindOf(const std::string &key)
{
    if (key.empty())
        return YKind::Missing;
    if (key == "ABSORBANCE" || key == "ABS" || key == "A" || key == "ABSORBANCEUNITS" || key == "AU")
        return YKind::Absorbance;
    if (key.find("TRANSMITTANCE") != std::string::npos || key.find("TRANSMISSION") != std::string::npos
        || key == "T" || key == "%T" || key == "T%")
        return YKind::Transmittance;
    return YKind::Other;
}

// What the block's X unit is worth in nm, or its refusal.
double nanometresPer(const JcampBlock &block, const std::string &file)
{
    const std::string key = unitKey(block.xUnits);
    const auto where = [&] { return lineTag(file, block.dataLine); };
    if (key == "NANOMETERS" || key == "NANOMETER" || key == "NM")
        return 1;
    if (key == "MICROMETERS" || key == "MICROMETER" || key == "MICRONS" || key == "MICRON" || key == "UM"
        || key == "\xC2\xB5M")
        return 1000;
    if (key == "1/CM" || key == "CM-1" || key == "CM^-1" || key == "WAVENUMBERS" || key == "WAVENUMBER"
        || key == "1/CENTIMETERS")
        throw platform::Error(where() + ": el eje X está en cm-1 (número de onda); ZINTRA necesita nm");
    if (key.empty())
        throw platform::Error(where() + ": falta ##XUNITS= (ZINTRA necesita el eje X en nm)");
    throw platform::Error(where() + ": el eje X está en «" + block.xUnits + "»; ZINTRA necesita nm");
}

} // namespace

bool isJcampDx(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    bool first = true;
    // The first lines only: a text file is never scanned to its end.
    for (int lines = 0; lines < 64 && !bytes.empty(); ++lines) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = trimmed(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty() || line.starts_with("$$"))
            continue;
        if (!line.starts_with("##"))
            return false;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string label = labelKey(line.substr(2, equals - 2));
        if ((first && label == "TITLE") || label == "JCAMPDX")
            return true;
        first = false;
    }
    return false;
}

std::vector<JcampBlock> parseJcampDx(std::string_view bytes, const std::string &file)
{
    return Parser(bytes, file).run();
}

std::vector<RawSpectrum> readJcampDx(std::string_view bytes, const std::string &file,
                                     std::string_view baseName, ValueKind kind)
{
    std::vector<JcampBlock> blocks = parseJcampDx(bytes, file);
    std::vector<JcampBlock *> spectra, others;
    const std::string *leftOut = nullptr;
    for (JcampBlock &block : blocks) {
        if (!block.leftOut.empty()) {
            if (!leftOut)
                leftOut = &block.leftOut;
            continue;
        }
        const YKind y = yKindOf(unitKey(block.yUnits));
        (y == YKind::Absorbance || y == YKind::Transmittance ? spectra : others).push_back(&block);
    }
    if (spectra.empty() && others.empty()) {
        if (leftOut)
            throw platform::Error(*leftOut);
        throw platform::Error(fileTag(file) + ": no contiene ningún espectro (##XYDATA= o ##XYPOINTS=)");
    }
    if (spectra.empty()) {
        if (kind == ValueKind::Detect) {
            // An X the program cannot use is said first: no choice of
            // values mends it.
            const JcampBlock &block = *others.front();
            nanometresPer(block, file);
            if (block.yUnits.empty())
                throw platform::Error(lineTag(file, block.dataLine)
                                      + ": falta ##YUNITS= (elija qué son los valores)");
            throw platform::Error(
                lineTag(file, block.dataLine) + ": el eje Y está en «" + block.yUnits
                + "»; ZINTRA necesita absorbancia o transmitancia (elija qué son los valores)");
        }
        spectra = std::move(others);
    }

    std::vector<RawSpectrum> samples;
    samples.reserve(spectra.size());
    std::shared_ptr<const std::vector<double>> sourceX, convertedX;
    for (JcampBlock *block : spectra) {
        const double xScale = nanometresPer(*block, file);

        RawSpectrum sample = std::move(block->spectrum);
        if (xScale != 1) {
            // Converted once for the samples that share their X.
            if (sample.wavelengths != sourceX) {
                sourceX = sample.wavelengths;
                std::vector<double> nm(*sourceX);
                for (double &value : nm)
                    value *= xScale;
                convertedX = std::make_shared<const std::vector<double>>(std::move(nm));
            }
            sample.wavelengths = convertedX;
        }

        const std::string yKey = unitKey(block->yUnits);
        const bool transmittance = yKindOf(yKey) == YKind::Transmittance;
        const auto transmittanceScale = [&] {
            if (yKey.find('%') != std::string::npos || yKey.find("PERCENT") != std::string::npos)
                return Scale::PercentTransmittance;
            const bool aboveOne = std::any_of(sample.values.begin(), sample.values.end(),
                                              [](double value) { return value > 1.5; });
            return aboveOne ? Scale::PercentTransmittance : Scale::FractionTransmittance;
        };
        if (kind == ValueKind::Absorbance)
            sample.scale = Scale::Absorbance;
        else if (kind == ValueKind::Transmittance)
            sample.scale = transmittance ? transmittanceScale() : Scale::PercentTransmittance;
        else
            sample.scale = transmittance ? transmittanceScale() : Scale::Absorbance;

        sample.name = block->title;
        if (sample.name.empty()) {
            sample.name = std::string(baseName);
            if (!samples.empty())
                sample.name += " " + std::to_string(samples.size() + 1);
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

} // namespace spectra
