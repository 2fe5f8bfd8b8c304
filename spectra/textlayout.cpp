#include "spectra/textlayout.h"

#include "platform/error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

namespace spectra {

namespace {

enum class Separator { Tab, Semicolon, Comma, Blanks };
constexpr std::array kSeparators
    = {Separator::Tab, Separator::Semicolon, Separator::Comma, Separator::Blanks};
// The separator is told from the first lines (titles, header and the first
// rows of data) and, only when none of them is numeric, from all; a few
// numeric lines are enough to back one.
constexpr std::size_t kDetectionLines = 32;
constexpr std::size_t kEnoughNumericLines = 8;

struct Line
{
    std::string_view text; // a record: line breaks inside quotes are part of it
    int number; // the line where it begins
    int last; // the line where it ends
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char separatorChar(Separator separator)
{
    switch (separator) {
    case Separator::Tab:
        return '\t';
    case Separator::Semicolon:
        return ';';
    case Separator::Comma:
        return ',';
    case Separator::Blanks:
        break;
    }
    return ' ';
}

// The first double quote in [from, end), or null. A few bytes are looked at
// by hand before memchr takes over: where every field is quoted, the next
// quote is seldom more than a number away, nearer than a call to memchr
// pays for.
const char *nextQuote(const char *from, const char *end)
{
    for (const char *const near = from + std::min(std::size_t(end - from), std::size_t(16)); from < near;
         ++from)
        if (*from == '"')
            return from;
    return from < end ? static_cast<const char *>(std::memchr(from, '"', std::size_t(end - from))) : nullptr;
}

// The quote that closes a quoted field whose text begins at `from`: the
// first one in [from, end) that is not doubled; null when there is none.
const char *closingQuote(const char *from, const char *end)
{
    while (from < end) {
        const char *const quote = nextQuote(from, end);
        if (!quote)
            return nullptr;
        if (quote + 1 == end || quote[1] != '"')
            return quote;
        from = quote + 2;
    }
    return nullptr;
}

// A file's text after its byte-order mark, and whether it holds any CR or
// any double quote at all: most files hold neither, and then no cursor
// looks for them.
struct Text
{
    explicit Text(std::string_view bytes)
        : bytes(bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0)),
          crs(this->bytes.find('\r') != std::string_view::npos),
          quotes(this->bytes.find('"') != std::string_view::npos)
    { }

    std::string_view bytes;
    bool crs;
    bool quotes;
};

// The file's records that hold more than blanks, one at a time: nothing is
// kept per record, so that a file of many short lines costs no more than
// its own bytes. Line ends CR LF, LF or CR. A record is a line, or several
// where a quoted field (RFC 4180) holds line breaks: a double quote at the
// start of a field, after blanks, opens it, the next quote that is not
// doubled closes it. A quote that no later quote closes is a character,
// and from then on no quoted field spans lines, so that a stray quote
// never joins the rest of the file into one record and the search for a
// closing quote runs through the file at most once.
class LineCursor
{
public:
    LineCursor(const Text &text, Separator separator)
        : m_separator(separatorChar(separator)), m_blanks(separator == Separator::Blanks),
          m_start(text.bytes.data()), m_end(text.bytes.data() + text.bytes.size()), m_lf(find(m_start, '\n')),
          m_cr(text.crs ? find(m_start, '\r') : m_end), m_quote(text.quotes ? find(m_start, '"') : m_end)
    { }

    // The next record that holds more than blanks; false at the end.
    bool next(Line &line)
    {
        while (m_start < m_end) {
            const int first = ++m_number;
            // lineEnd(m_start), written out: this is the reader's busiest loop.
            if (m_lf < m_start)
                m_lf = find(m_start, '\n');
            if (m_cr < m_start)
                m_cr = find(m_start, '\r');
            const char *stop = m_lf < m_cr ? m_lf : m_cr;
            if (m_quote < m_start)
                m_quote = find(m_start, '"');
            if (m_quote < stop)
                stop = recordEnd(stop);
            const std::string_view text(m_start, std::size_t(stop - m_start));
            const bool crLf = stop != m_end && *stop == '\r' && stop + 1 != m_end && stop[1] == '\n';
            m_start = stop == m_end ? m_end : stop + (crLf ? 2 : 1);
            if (text.find_first_not_of(" \t") != std::string_view::npos) {
                line = {text, first, m_number};
                return true;
            }
        }
        return false;
    }

private:
    const char *find(const char *from, char c) const
    {
        const void *found = std::memchr(from, c, std::size_t(m_end - from));
        return found ? static_cast<const char *>(found) : m_end;
    }

    // The next LF and the next CR are each looked for with memchr only once
    // the reading has passed the last one found, so that a file of lone CRs
    // (or of LFs) is still read in one pass.
    const char *lineEnd(const char *from)
    {
        if (m_lf < from)
            m_lf = find(from, '\n');
        if (m_cr < from)
            m_cr = find(from, '\r');
        return std::min(m_lf, m_cr);
    }

    // The end of a record that begins at m_start and holds a quote before
    // its first line end, `stop`; counts the line breaks inside it.
    const char *recordEnd(const char *stop)
    {
        // From quote to quote: a quote opens a field where only blanks stand
        // between it and a separator, the record's start or p (the end of
        // the last quoted field, which is not a field start).
        for (const char *p = m_start; p < stop;) {
            const char *const quote = nextQuote(p, stop);
            if (!quote)
                break;
            const char *b = quote;
            while (b > p && !m_blanks && isBlank(b[-1]) && b[-1] != m_separator)
                --b;
            const bool fieldStart
                = b == m_start || (b > p && (m_blanks ? isBlank(b[-1]) : b[-1] == m_separator));
            const char *const close
                = fieldStart ? closingQuote(quote + 1, m_spanning ? m_end : stop) : nullptr;
            if (!close) {
                m_spanning = m_spanning && !fieldStart;
                p = quote + 1; // a character
                continue;
            }
            if (close > stop) {
                for (const char *c = stop; c < close; ++c)
                    m_number += *c == '\n' || (*c == '\r' && c[1] != '\n') ? 1 : 0;
                stop = lineEnd(close + 1);
            }
            p = close + 1;
        }
        return stop;
    }

    char m_separator;
    bool m_blanks;
    bool m_spanning = true;
    const char *m_start;
    const char *m_end;
    // The next LF, CR and double quote at or after the last place looked
    // from; m_end when there is none.
    const char *m_lf;
    const char *m_cr;
    const char *m_quote;
    int m_number = 0;
};

std::string_view trimmed(std::string_view field)
{
    while (!field.empty() && isBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && isBlank(field.back()))
        field.remove_suffix(1);
    return field;
}

// The fields of a line without quotes, the usual one.
void splitPlainFields(std::string_view line, Separator separator, std::vector<std::string_view> &fields)
{
    if (separator == Separator::Blanks) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !isBlank(line[i]))
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        return;
    }
    const char c = separatorChar(separator);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(c, start);
        fields.push_back(trimmed(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

// A line with quotes, field by field.
void splitQuotedFields(std::string_view line, Separator separator, std::vector<std::string_view> &fields,
                       std::string &unquoted)
{
    const bool blanks = separator == Separator::Blanks;
    const char c = separatorChar(separator);
    const auto isSeparator = [&](char x) { return blanks ? isBlank(x) : x == c; };
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    bool reserved = false;
    // The text of the quoted field whose quotes are at open and close, or
    // an empty optional when it goes on past its closing quote.
    const auto quotedText = [&](const char *open, const char *close, const char *&after) {
        after = close + 1;
        while (after < end && isBlank(*after) && !isSeparator(*after))
            ++after;
        if (after < end && !isSeparator(*after))
            return std::optional<std::string_view>();
        const std::string_view text(open + 1, std::size_t(close - open - 1));
        if (text.find('"') == std::string_view::npos)
            return std::optional(text);
        if (!reserved) {
            // Never more than the record's bytes, so the fields already
            // pointing into it stay valid.
            unquoted.clear();
            unquoted.reserve(line.size());
            reserved = true;
        }
        const std::size_t from = unquoted.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            unquoted.push_back(text[i]);
            if (text[i] == '"')
                ++i; // the second of a pair
        }
        return std::optional(std::string_view(unquoted).substr(from));
    };

    const char *p = begin;
    for (;;) {
        // p is at the start of a field: after a separator, or the record's start.
        const char *q = p;
        while (q < end && isBlank(*q) && !isSeparator(*q))
            ++q;
        if (blanks) {
            while (q < end && isBlank(*q))
                ++q;
            if (q == end)
                break;
        }
        const char *fieldEnd = q; // from here on the field runs to the next separator
        if (q < end && *q == '"') {
            if (const char *close = closingQuote(q + 1, end)) {
                const char *after = nullptr;
                if (const auto text = quotedText(q, close, after)) {
                    fields.push_back(*text);
                    if (after == end)
                        break;
                    p = after + 1;
                    continue;
                }
                fieldEnd = close + 1;
            }
        }
        if (blanks) {
            while (fieldEnd < end && !isBlank(*fieldEnd))
                ++fieldEnd;
        } else if (const void *found = std::memchr(fieldEnd, c, std::size_t(end - fieldEnd))) {
            fieldEnd = static_cast<const char *>(found);
        } else {
            fieldEnd = end;
        }
        fields.push_back(trimmed(std::string_view(q, std::size_t(fieldEnd - q))));
        if (fieldEnd == end)
            break;
        p = fieldEnd + 1;
    }
}

bool parseNumber(std::string_view text, bool decimalComma, double &value)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char *first = text.data();
    const char *last = first + text.size();
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && result.ptr == last)
        return true;
    // A decimal comma stops the conversion: read it again with a point.
    if (!decimalComma || result.ptr == last || *result.ptr != ',' || text.size() > 64)
        return false;
    char buffer[64];
    std::memcpy(buffer, first, text.size());
    buffer[result.ptr - first] = '.';
    result = std::from_chars(buffer, buffer + text.size(), value);
    return result.ec == std::errc() && result.ptr == buffer + text.size();
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

enum class Unit { None, Absorbance, Percent, Fraction };

Unit unitOf(std::string_view header)
{
    const std::string h = lower(header);
    for (const char *word : {"%t", "t%", "t (%)", "%transmittance", "%transmitancia", "transmittance (%)",
                             "transmitancia (%)", "% t", "t %"})
        if (h == word)
            return Unit::Percent;
    for (const char *word : {"t", "transmittance", "transmitancia"})
        if (h == word)
            return Unit::Fraction;
    for (const char *word : {"a", "abs", "abs.", "absorbance", "absorbancia", "absorbances", "absorbancias",
                             "au", "abs (au)", "a (au)"})
        if (h == word)
            return Unit::Absorbance;
    return Unit::None;
}

bool isWavelengthHeading(std::string_view header)
{
    const std::string h = lower(header);
    for (const char *word : {"nm", "wavelength", "longitud", "lambda", "\xCE\xBB", "wl"})
        if (h.find(word) != std::string::npos)
            return true;
    return false;
}

Scale scaleFor(std::string_view header, ValueKind kind)
{
    const Unit unit = unitOf(header);
    switch (kind) {
    case ValueKind::Absorbance:
        return Scale::Absorbance;
    case ValueKind::Transmittance:
        return unit == Unit::Fraction ? Scale::FractionTransmittance : Scale::PercentTransmittance;
    case ValueKind::Detect:
        break;
    }
    return unit == Unit::Percent ? Scale::PercentTransmittance
        : unit == Unit::Fraction ? Scale::FractionTransmittance
                                 : Scale::Absorbance;
}

class TextParser
{
public:
    TextParser(std::string_view bytes, const std::string &file, std::string_view baseName, ValueKind kind)
        : m_text(bytes), m_file(file), m_baseName(baseName), m_kind(kind)
    { }

    std::vector<RawSpectrum> parse();

private:
    std::size_t splitFields(std::string_view line, Separator separator, std::vector<std::string_view> &fields,
                            std::string &unquoted) const;
    bool numericLine(std::string_view text, Separator separator, std::size_t &count);
    bool readPlainNumbers(std::string_view text, std::size_t columns, double *numbers) const;
    void readNumbers(const Line &line, std::size_t columns, double *numbers);
    [[noreturn]] void refuse(int line, const std::string &problem) const
    {
        throw platform::Error(lineTag(m_file, line) + ": " + problem);
    }
    [[noreturn]] void notANumber(int line, std::string_view field) const
    {
        refuse(line, "«" + std::string(field) + "» no es un número");
    }
    std::string nameFor(std::string_view header, std::size_t column) const;
    std::vector<RawSpectrum> parseColumns(LineCursor data, std::size_t columns);
    std::vector<RawSpectrum> parsePairs(LineCursor data, std::size_t columns, std::string_view names);
    bool namesOverPairs(std::string_view nameLine, std::size_t columns, bool firstRecord);
    bool endsCaryData(const Line &line, int lastDataLine);

    Text m_text;
    const std::string &m_file;
    std::string_view m_baseName;
    ValueKind m_kind;
    Separator m_separator = Separator::Blanks;
    bool m_decimalComma = false;
    std::vector<std::string_view> m_fields;
    std::string m_fieldText; // what m_fields may point into
    std::vector<std::string_view> m_header;
    std::string m_headerText;
};

// The fields of a record, as LineCursor reads its quotes: a quoted field
// gives its text without the quotes, "" in it one quote (written to
// `unquoted`, which the fields may then point into); one that goes on past
// its closing quote ("0,35"1) is read as written. Unquoted fields are
// trimmed of blanks. The empty fields a trailing separator leaves are
// dropped; returns how many fields the record holds before that.
std::size_t TextParser::splitFields(std::string_view line, Separator separator,
                                    std::vector<std::string_view> &fields, std::string &unquoted) const
{
    fields.clear();
    if (!m_text.quotes || line.find('"') == std::string_view::npos)
        splitPlainFields(line, separator, fields);
    else
        splitQuotedFields(line, separator, fields, unquoted);
    const std::size_t written = fields.size();
    while (!fields.empty() && fields.back().empty())
        fields.pop_back();
    return written;
}

bool TextParser::numericLine(std::string_view text, Separator separator, std::size_t &count)
{
    splitFields(text, separator, m_fields, m_fieldText);
    count = m_fields.size();
    if (count < 2)
        return false;
    double value;
    for (const std::string_view field : m_fields)
        if (!parseNumber(field, separator != Separator::Comma, value))
            return false;
    return true;
}

std::string TextParser::nameFor(std::string_view header, std::size_t column) const
{
    if (!header.empty()) {
        // A name is shown on one line: the line breaks a quoted name holds
        // (CR LF, LF or CR, an empty line among them) become one blank.
        std::string name;
        name.reserve(header.size());
        for (std::size_t i = 0; i < header.size(); ++i) {
            const bool lineBreak = header[i] == '\r' || header[i] == '\n';
            if (!lineBreak)
                name.push_back(header[i]);
            else if (i == 0 || (header[i - 1] != '\r' && header[i - 1] != '\n'))
                name.push_back(' ');
        }
        return name;
    }
    std::string name(m_baseName);
    if (column > 1) {
        name.push_back(' ');
        name.append(std::to_string(column));
    }
    return name;
}

std::vector<RawSpectrum> TextParser::parse()
{
    Line line;
    if (!LineCursor(m_text, Separator::Blanks).next(line))
        throw platform::Error(fileTag(m_file) + ": el archivo está vacío");

    // The separator that makes the most of the first records wholly numeric.
    std::size_t bestCount = 0;
    bool moreToRead = false;
    for (const Separator separator : kSeparators) {
        // Blanks split a tab-separated line the same way, less its empty fields.
        if (separator == Separator::Blanks && m_separator == Separator::Tab && bestCount > 0)
            break;
        std::size_t numeric = 0, fields = 0, read = 0;
        for (LineCursor cursor(m_text, separator);
             read < kDetectionLines && numeric < kEnoughNumericLines && cursor.next(line); ++read)
            numeric += numericLine(line.text, separator, fields) ? 1 : 0;
        moreToRead = moreToRead || read == kDetectionLines;
        if (numeric > bestCount) {
            bestCount = numeric;
            m_separator = separator;
        }
    }
    if (bestCount == 0 && moreToRead) {
        // No numeric record among the first: look through the whole file.
        for (const Separator separator : kSeparators) {
            std::size_t numeric = 0, fields = 0;
            for (LineCursor cursor(m_text, separator); numeric < kEnoughNumericLines && cursor.next(line);)
                numeric += numericLine(line.text, separator, fields) ? 1 : 0;
            if (numeric > bestCount) {
                bestCount = numeric;
                m_separator = separator;
            }
        }
    }
    if (bestCount == 0)
        throw platform::Error(fileTag(m_file) + ": no se reconoce la disposición de los datos");
    m_decimalComma = m_separator != Separator::Comma;

    // The first numeric record, and the two records before it (the header,
    // and the names over a paired header).
    std::size_t columns = 0, above = 0;
    LineCursor data(m_text, m_separator);
    std::string_view header, names;
    for (LineCursor cursor = data;; ++above) {
        data = cursor;
        if (!cursor.next(line))
            throw platform::Error(fileTag(m_file) + ": no se reconoce la disposición de los datos");
        if (numericLine(line.text, m_separator, columns))
            break;
        names = header;
        header = line.text;
    }
    if (!header.empty())
        splitFields(header, m_separator, m_header, m_headerText);

    // Paired columns: the header repeats a wavelength heading over every
    // other column, or the first row repeats its wavelength there.
    bool paired = columns >= 2 && columns % 2 == 0;
    if (paired) {
        splitFields(line.text, m_separator, m_fields, m_fieldText);
        bool headed = m_header.size() >= columns - 1, repeated = true;
        double first = 0, other = 0;
        parseNumber(m_fields[0], m_decimalComma, first);
        for (std::size_t c = 0; c < columns; c += 2) {
            headed = headed && c < m_header.size() && isWavelengthHeading(m_header[c]);
            repeated = repeated && parseNumber(m_fields[c], m_decimalComma, other) && other == first;
        }
        paired = headed || (repeated && columns >= 4);
    }
    if (paired && !namesOverPairs(names, columns, above == 2))
        names = {};
    // A single pair is read as one only in Cary's export of one sample, so
    // that its name is taken from the names row; other two-column files
    // ("nm;Abs" under a title) keep their own rules.
    if (columns == 2 && names.empty())
        paired = false;
    return paired ? parsePairs(data, columns, names) : parseColumns(data, columns);
}

// The record above a paired header names the samples when it is a row of
// the table with one name per pair, over either of its two columns (or the
// same name over both), as Cary WinUV writes it ("Tinto A,,Tinto B,"); a title or a date above the
// header ("Informe", "Fecha;12/03/2025", padded with separators or not) is
// none. A single pair has no second name to confirm it: its names row must
// also be the file's first record, over a unit row ("sample1,," then
// "Wavelength (nm),Abs,"), as Cary's export of one sample begins.
bool TextParser::namesOverPairs(std::string_view nameLine, std::size_t columns, bool firstRecord)
{
    if (nameLine.empty())
        return false;
    const std::size_t written = splitFields(nameLine, m_separator, m_fields, m_fieldText);
    if (written < 2 || m_fields.size() > columns)
        return false;
    for (std::size_t c = 0; c < columns; c += 2) {
        const std::string_view left = c < m_fields.size() ? m_fields[c] : std::string_view();
        const std::string_view right = c + 1 < m_fields.size() ? m_fields[c + 1] : std::string_view();
        if (left.empty() ? right.empty() : !right.empty() && right != left)
            return false;
    }
    return columns > 2 || (firstRecord && m_header.size() > 1 && unitOf(m_header[1]) != Unit::None);
}

// The numbers of a data line read straight from its text, for the usual
// line of plain numbers between separators, each perhaps in quotes. It
// gives up (false) on anything else: other quotes, a '+', a decimal comma, a
// missing, extra or unreadable value;
// readNumbers() then reads that line field by field or refuses it. On every
// line this one takes, both give the same numbers.
bool TextParser::readPlainNumbers(std::string_view text, std::size_t columns, double *numbers) const
{
    const char *p = text.data();
    const char *const end = p + text.size();
    const bool blanks = m_separator == Separator::Blanks;
    const char separator = separatorChar(m_separator);
    // The blanks around a value inside its field; when blanks separate the
    // fields, every blank belongs to a separator instead.
    const auto skipPadding = [&] {
        while (!blanks && p < end && isBlank(*p) && *p != separator)
            ++p;
    };
    const auto skipSeparator = [&] {
        const char *const from = p;
        if (blanks)
            while (p < end && isBlank(*p))
                ++p;
        else if (p < end && *p == separator)
            ++p;
        return p > from;
    };
    if (blanks)
        skipSeparator(); // the blanks before the first value
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0 && !skipSeparator())
            return false;
        skipPadding();
        const bool quoted = p < end && *p == '"'; // "0.1", as some programs quote every field
        p += quoted ? 1 : 0;
        const auto result = std::from_chars(p, end, numbers[c]);
        if (result.ec != std::errc())
            return false;
        p = result.ptr;
        if (quoted && (p == end || *p++ != '"'))
            return false;
        skipPadding();
    }
    // After the last value only blanks and empty fields may follow.
    for (; p < end; ++p)
        if (!isBlank(*p) && *p != separator)
            return false;
    return true;
}

void TextParser::readNumbers(const Line &line, std::size_t columns, double *numbers)
{
    splitFields(line.text, m_separator, m_fields, m_fieldText);
    if (m_fields.size() > columns)
        refuse(line.number, "sobran valores a partir de la columna " + std::to_string(columns + 1));
    for (std::size_t c = 0; c < columns; ++c) {
        if (c >= m_fields.size() || m_fields[c].empty())
            refuse(line.number, "falta el valor de la columna " + std::to_string(c + 1));
        if (!parseNumber(m_fields[c], m_decimalComma, numbers[c]))
            notANumber(line.number, m_fields[c]);
    }
}

std::vector<RawSpectrum> TextParser::parseColumns(LineCursor data, std::size_t columns)
{
    const std::size_t samples = columns - 1;
    // A data line holds `columns` values and the separators between them:
    // at least 2 × columns − 1 bytes. Rows are counted up to the first line
    // too short to be one (it is refused when its turn comes), so that what
    // is sized below never exceeds what the file's bytes can fill: about
    // 12 + 8 × samples bytes per row of at least 2 × columns bytes.
    const std::size_t shortest = 2 * columns - 1;
    std::size_t rows = 0;
    Line line;
    int lastDataLine = 0;
    for (LineCursor cursor = data;
         cursor.next(line) && line.text.size() >= shortest && !endsCaryData(line, lastDataLine);
         lastDataLine = line.last)
        ++rows;
    auto lines = std::make_shared<std::vector<int>>(rows);
    auto wavelengths = std::make_shared<std::vector<double>>(rows);
    // Each line's numbers go to a small row first, then out to the samples'
    // own arrays, sized once.
    std::vector<std::vector<double>> values(samples, std::vector<double>(rows));
    std::vector<double *> sampleValues(samples);
    for (std::size_t s = 0; s < samples; ++s)
        sampleValues[s] = values[s].data();
    std::vector<double> row(columns);

    for (std::size_t r = 0; r < rows; ++r) {
        data.next(line);
        if (!readPlainNumbers(line.text, columns, row.data()))
            readNumbers(line, columns, row.data());
        (*lines)[r] = line.number;
        (*wavelengths)[r] = row[0];
        for (std::size_t s = 0; s < samples; ++s)
            sampleValues[s][r] = row[s + 1];
    }
    if (data.next(line) && !endsCaryData(line, lastDataLine)) {
        readNumbers(line, columns, row.data()); // refuses it: it is too short
        refuse(line.number, "falta el valor de la columna " + std::to_string(columns));
    }

    // A heading is a unit only where the header is a unit header (every
    // value column headed by a unit word: "nm;%T", "nm;A;A") or where the
    // word can be nothing else ("Abs", "%T"); a one-letter heading such as
    // "A" or "T" in a header of names is a sample's name ("nm;R;S;T"), and
    // its values are absorbances unless the caller says otherwise.
    bool unitHeader = m_header.size() > 1;
    for (std::size_t c = 1; c < m_header.size() && unitHeader; ++c)
        unitHeader = unitOf(m_header[c]) != Unit::None;
    std::vector<RawSpectrum> spectra(samples);
    for (std::size_t s = 0; s < samples; ++s) {
        const std::string_view header = s + 1 < m_header.size() ? m_header[s + 1] : std::string_view();
        const bool unit = unitOf(header) != Unit::None && (unitHeader || header.size() > 1);
        spectra[s].name = nameFor(unit ? std::string_view() : header, s + 1);
        spectra[s].scale = scaleFor(unit ? header : std::string_view(), m_kind);
        spectra[s].wavelengths = wavelengths; // shared, not copied
        spectra[s].values = std::move(values[s]);
        spectra[s].lines = lines;
    }
    return spectra;
}

// Cary WinUV writes its method's text after the data, past an empty line
// ("Collection Time: …", "Method Modifications:"): an empty line followed by
// a line whose first field is not a number ends the data. A line that is not
// a number inside the data, with no empty line before it, is still refused.
bool TextParser::endsCaryData(const Line &line, int lastDataLine)
{
    if (lastDataLine == 0 || line.number <= lastDataLine + 1)
        return false;
    splitFields(line.text, m_separator, m_fields, m_fieldText);
    double ignored;
    return m_fields.empty() || !parseNumber(m_fields.front(), m_decimalComma, ignored);
}

std::vector<RawSpectrum> TextParser::parsePairs(LineCursor data, std::size_t columns,
                                                std::string_view nameLine)
{
    const std::size_t samples = columns / 2;
    std::vector<std::string_view> names;
    std::string namesText;
    if (!nameLine.empty())
        splitFields(nameLine, m_separator, names, namesText);
    std::vector<RawSpectrum> spectra(samples);
    std::vector<std::vector<int>> lines(samples);
    std::vector<std::vector<double>> wavelengths(samples);
    for (std::size_t s = 0; s < samples; ++s) {
        const std::string_view unit = 2 * s + 1 < m_header.size() ? m_header[2 * s + 1] : std::string_view();
        std::string_view name = 2 * s < names.size() ? names[2 * s] : std::string_view();
        if (name.empty() && 2 * s + 1 < names.size())
            name = names[2 * s + 1];
        const bool named = !name.empty() && !isWavelengthHeading(name);
        if (!named)
            name = isWavelengthHeading(unit) ? std::string_view() : unit;
        // A one-letter name in the names row ("A") is a name, not a unit.
        const bool unitWord = unitOf(name) != Unit::None && (!named || name.size() > 1);
        spectra[s].name = nameFor(unitWord ? std::string_view() : name, s + 1);
        spectra[s].scale = scaleFor(unit, m_kind);
    }

    int lastDataLine = 0;
    for (Line line; data.next(line); lastDataLine = line.last) {
        if (endsCaryData(line, lastDataLine))
            break;
        splitFields(line.text, m_separator, m_fields, m_fieldText);
        if (m_fields.size() > columns)
            refuse(line.number, "sobran valores a partir de la columna " + std::to_string(columns + 1));
        for (std::size_t s = 0; s < samples; ++s) {
            const std::size_t c = 2 * s;
            const std::string_view nm = c < m_fields.size() ? m_fields[c] : std::string_view();
            const std::string_view value = c + 1 < m_fields.size() ? m_fields[c + 1] : std::string_view();
            if (nm.empty() && value.empty())
                continue; // this sample has ended
            if (nm.empty() || value.empty())
                refuse(line.number,
                       "falta el valor de la columna " + std::to_string(nm.empty() ? c + 1 : c + 2));
            double x, y;
            if (!parseNumber(nm, m_decimalComma, x))
                notANumber(line.number, nm);
            if (!parseNumber(value, m_decimalComma, y))
                notANumber(line.number, value);
            wavelengths[s].push_back(x);
            spectra[s].values.push_back(y);
            lines[s].push_back(line.number);
        }
    }
    for (std::size_t s = 0; s < samples; ++s) {
        spectra[s].lines = std::make_shared<const std::vector<int>>(std::move(lines[s]));
        spectra[s].wavelengths = std::make_shared<const std::vector<double>>(std::move(wavelengths[s]));
    }
    return spectra;
}

} // namespace

std::vector<RawSpectrum> parseSpectrumText(std::string_view bytes, const std::string &file,
                                           std::string_view baseName, ValueKind kind)
{
    return TextParser(bytes, file, baseName, kind).parse();
}

} // namespace spectra
