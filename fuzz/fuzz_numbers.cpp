// Fuzz target for the number conversions: any bytes as an entry or a cell.
//
// Each text goes through textToInt, textToReal (as typed and after
// firstPointToComma, the way Calculate reads it) and FormatoCelda of the value
// read, and every result is checked against what the conversion promises:
//  - a text is accepted exactly when it follows the grammar, and a refused
//    one raises platform::Error quoting it exactly;
//  - an accepted integer equals the digits' value; an accepted real equals
//    strtold's correctly rounded value, or 0 below the normal range, and a
//    real is refused only when its magnitude is beyond long double;
//  - a cell text follows the cell grammar, fits kCellTextCapacity, and read
//    back lies within half a unit of its last kept digit of the value.
// A broken promise prints the text and aborts, which the fuzzer reports.

#include "colour/formatocelda.h"
#include "platform/error.h"
#include "platform/numbers.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

namespace {

std::string_view g_input;

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "fuzz_numbers: %s\n  input (%zu bytes): \"", what, g_input.size());
    for (const unsigned char c : g_input) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fprintf(stderr, "\"\n  %s\n", detail.c_str());
    std::abort();
}

std::string show(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

// The grammars, written independently of the converters.
const std::regex &integerGrammar()
{
    static const std::regex grammar(R"(^ *([+-]?)(?:([0-9]+)|\$([0-9A-Fa-f]+))$)");
    return grammar;
}

const std::regex &realGrammar()
{
    static const std::regex grammar(R"(^ *[+-]?(?:[0-9]+,?[0-9]*|,[0-9]+)(?:[eE][+-]?[0-9]+)? *$)");
    return grammar;
}

// Fixed form: a minus sign perhaps, the integer part without leading zeros,
// and exactly `decimales` decimals after a full stop (none, no full stop).
const std::regex &fixedGrammar(int decimales)
{
    static const auto grammars = [] {
        std::array<std::regex, 19> result;
        for (std::size_t d = 0; d < result.size(); ++d)
            result[d] = std::regex(d == 0 ? std::string("-?(0|[1-9][0-9]*)")
                                          : "-?(0|[1-9][0-9]*)\\.[0-9]{" + std::to_string(d) + "}");
        return result;
    }();
    return grammars[std::size_t(decimales)];
}

// Exponent form: one digit, further digits without trailing zeros, "E" and
// a positive exponent without sign or leading zeros.
const std::regex &exponentGrammar()
{
    static const std::regex grammar("-?[1-9](\\.[0-9]*[1-9])?E[1-9][0-9]*");
    return grammar;
}

// An error's text is kept whole, each NUL byte shown as the two characters \0.
std::string asErrorText(const std::string &text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

bool matches(std::string_view text, const std::regex &grammar)
{
    return std::regex_match(text.begin(), text.end(), grammar);
}

// Digits to a magnitude, saturated just above what any 32-bit text may hold.
std::uint64_t magnitudeOf(const std::string &digits, int base)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > 0x1'0000'0000ULL)
            return 0x1'0000'0000ULL + 1;
    }
    return value;
}

void checkInteger(std::string_view text)
{
    std::match_results<std::string_view::const_iterator> parts;
    bool expectAccepted = std::regex_match(text.begin(), text.end(), parts, integerGrammar());
    std::int32_t expected = 0;
    if (expectAccepted) {
        const bool negative = parts[1].str() == "-";
        if (parts[2].matched) {
            const std::uint64_t magnitude = magnitudeOf(parts[2].str(), 10);
            const std::uint64_t limit = negative ? 0x8000'0000ULL : 0x7FFF'FFFFULL;
            expectAccepted = magnitude <= limit;
            expected = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                          : static_cast<std::int64_t>(magnitude));
        } else {
            // A hexadecimal number is a 32-bit pattern, negated when signed.
            const std::uint64_t magnitude = magnitudeOf(parts[3].str(), 16);
            expectAccepted = magnitude <= 0xFFFF'FFFFULL;
            const auto pattern = static_cast<std::uint32_t>(magnitude);
            expected = static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
        }
    }
    try {
        const std::int32_t value = platform::textToInt(text);
        if (!expectAccepted)
            fail("textToInt accepted a text outside its grammar or range", std::to_string(value));
        if (value != expected)
            fail("textToInt read a wrong value",
                 "read " + std::to_string(value) + ", expected " + std::to_string(expected));
    } catch (const platform::Error &error) {
        if (expectAccepted)
            fail("textToInt refused a valid integer", error.text());
        if (error.text() != asErrorText("'" + std::string(text) + "' is not a valid integer value"))
            fail("textToInt refused with a wrong text", error.text());
    }
}

// strtold's reading of a text of the real grammar: blanks, "+" and the comma
// made into its own form. errno tells overflow and underflow.
long double referenceReal(std::string_view text, bool &outOfRange)
{
    std::string plain;
    for (const char c : text) {
        if (c == ' ' || (c == '+' && plain.empty()))
            continue;
        plain += c == ',' ? '.' : c;
    }
    errno = 0;
    const long double value = std::strtold(plain.c_str(), nullptr);
    outOfRange = errno == ERANGE && std::isinf(value);
    return value;
}

void checkCell(long double value, int precision, int decimales)
{
    // A buffer of exactly the promised capacity: a longer text overruns it.
    const auto buffer = std::make_unique<char[]>(colour::kCellTextCapacity);
    const std::size_t length = colour::formatoCeldaEn(buffer.get(), value, precision, decimales);
    if (length > colour::kCellTextCapacity)
        fail("cell text longer than its capacity", std::to_string(length));
    const std::string cell(buffer.get(), length);
    if (cell != colour::FormatoCelda(value, precision, decimales))
        fail("formatoCeldaEn and FormatoCelda differ", cell);
    if (std::fabs(value) <= DBL_MAX) {
        const auto asDouble = static_cast<double>(value);
        if (colour::FormatoCelda(asDouble, precision, decimales)
            != colour::FormatoCelda(static_cast<long double>(asDouble), precision, decimales))
            fail("FormatoCelda of a double differs from its long double", cell);
    }

    const std::string detail = "FormatoCelda(" + show(value) + ", " + std::to_string(precision) + ", "
        + std::to_string(decimales) + ") = \"" + cell + "\"";
    const bool isFixed = std::regex_match(cell, fixedGrammar(decimales));
    const bool isExponent = std::regex_match(cell, exponentGrammar());
    if (!isFixed && !isExponent)
        fail("cell text outside the cell grammar", detail);
    if (isExponent) {
        const std::size_t point = cell.find('.');
        const std::size_t significant
            = point == std::string::npos ? 1 : cell.find('E') - point; // first digit + those after the point
        if (significant > std::size_t(precision))
            fail("exponent form with more digits than the precision", detail);
    } else if (const std::size_t first = cell.find_first_of("123456789"); first != std::string::npos) {
        // Past `precision` significant digits only the padding zeros follow.
        std::size_t significant = 0;
        for (std::size_t i = first; i < cell.size(); ++i) {
            if (cell[i] == '.')
                continue;
            if (++significant > std::size_t(precision) && cell[i] != '0')
                fail("fixed form with more digits than the precision", detail);
        }
    }
    if (cell[0] == '-' && !(value < 0))
        fail("minus sign on a value that is not negative", detail);
    if (cell[0] != '-' && value < 0 && cell.find_first_of("123456789") != std::string::npos)
        fail("negative value without its minus sign", detail);

    // Read back: within half a unit of the last digit the cut may keep, the
    // larger of 10^-decimales and the precision's last significant place.
    long double shown = 0;
    try {
        shown = platform::textToReal(platform::firstPointToComma(cell));
    } catch (const platform::Error &) {
        // Only a value rounded up past the largest long double cannot be read.
        if (std::fabs(value) < LDBL_MAX / 10)
            fail("cell text does not read back", detail);
        return;
    }
    const long double magnitude = std::fabs(value);
    const int power = magnitude > 0 ? int(std::floor(std::log10(magnitude))) : -decimales - 1;
    const long double unit = std::max(std::pow(10.0L, -decimales), std::pow(10.0L, power + 1 - precision));
    const long double error = std::fabs(shown - value);
    const long double slack = (magnitude + std::fabs(shown)) * 1e-17L;
    if (error > unit / 2 + slack)
        fail("cell text too far from the value", detail + ", reads " + show(shown));
}

void checkReal(std::string_view text)
{
    const bool grammatical = matches(text, realGrammar());
    bool outOfRange = false;
    const long double reference = grammatical ? referenceReal(text, outOfRange) : 0;
    long double value = 0;
    try {
        value = platform::textToReal(text);
    } catch (const platform::Error &error) {
        if (grammatical && !outOfRange)
            fail("textToReal refused a valid real", error.text() + ", strtold reads " + show(reference));
        if (error.text() != asErrorText("'" + std::string(text) + "' is not a valid floating point value"))
            fail("textToReal refused with a wrong text", error.text());
        return;
    }
    if (!grammatical)
        fail("textToReal accepted a text outside its grammar", show(value));
    if (outOfRange)
        fail("textToReal accepted a magnitude beyond long double", show(value));
    if (!std::isfinite(value))
        fail("textToReal read a value that is not finite", show(value));
    const bool belowNormal = std::fabs(reference) < LDBL_MIN;
    if (value != reference && !(belowNormal && value == 0))
        fail("textToReal read a wrong value", "read " + show(value) + ", strtold reads " + show(reference));

    for (const colour::ColumnFormat &column : colour::kResultColumns)
        checkCell(value, column.precision, column.decimales);
    // One more pair from the text, reaching all precisions and decimals.
    const int precision = 1 + int(text.size() % 18);
    const int decimales = int((text.empty() ? 0 : static_cast<unsigned char>(text.back())) % 19);
    checkCell(value, precision, decimales);
}

void checkPointToComma(std::string_view text)
{
    const std::string result = platform::firstPointToComma(text);
    const std::size_t point = text.find('.');
    std::string expected(text);
    if (point != std::string_view::npos)
        expected[point] = ',';
    if (result != expected)
        fail("firstPointToComma changed more than the first full stop", result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    g_input = std::string_view(reinterpret_cast<const char *>(data), size);
    checkPointToComma(g_input);
    checkInteger(g_input);
    checkReal(g_input);
    checkReal(platform::firstPointToComma(g_input));
    return 0;
}
