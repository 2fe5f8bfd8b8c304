#include "platform/numbers.h"

#include "platform/error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The largest n for which 10^n is exact in long double (5^n fits its
// significand): 27 for the x87 format, 22 where long double is a double.
constexpr int exactPowersOfTen()
{
    long double limit = 1;
    for (int bit = 0; bit < std::numeric_limits<long double>::digits; ++bit)
        limit *= 2;
    int n = 0;
    long double power = 5;
    while (power < limit) {
        power *= 5;
        ++n;
    }
    return n;
}

constexpr int kExactPowers = exactPowersOfTen();

constexpr std::array<long double, kExactPowers + 1> kPowersOfTen = [] {
    std::array<long double, kExactPowers + 1> powers {};
    long double power = 1;
    for (auto &entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

} // namespace

std::int32_t textToInt(std::string_view text)
{
    const auto refuse = [&] { return Error(errors::notAnInteger(text)); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    const std::size_t firstDigit = i;
    if (i < text.size() && text[i] == '$') {
        ++i;
        const std::size_t firstHex = i;
        for (; i < text.size() && hexValue(text[i]) >= 0; ++i) {
            magnitude = magnitude * 16 + hexValue(text[i]);
            if (magnitude > 0xFFFFFFFFLL)
                throw refuse();
        }
        if (i == firstHex || i != text.size())
            throw refuse();
        // A hexadecimal number is a 32-bit pattern.
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        if (negative && pattern == INT32_MIN)
            return pattern;
        return negative ? -pattern : pattern;
    }
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            throw refuse();
    }
    if (i == firstDigit || i != text.size())
        throw refuse();
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN)
        throw refuse();
    return static_cast<std::int32_t>(value);
}

long double textToReal(std::string_view text)
{
    const auto refuse = [&] { return Error(errors::notAFloat(text)); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ')
        --end;

    // Checked by our grammar first, then read exactly (see below) or handed
    // to from_chars in its own locale-free form ("." as separator, no sign).
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t unsignedStart = i;
    // The power of ten of the first non-zero digit, without the exponent
    // part, tells a magnitude too large from one too small; both ends are
    // saturated far beyond any long double.
    constexpr std::int64_t kFar = 1'000'000'000;
    std::size_t digits = 0;
    bool seenNonZero = false;
    std::int64_t leadingPower = 0;
    // The digits as one integer, while they are few enough to be exact.
    std::uint64_t mantissa = 0;
    std::size_t significantDigits = 0;
    std::size_t fractionDigits = 0;
    const auto accumulate = [&](char digit) {
        if (seenNonZero && ++significantDigits <= 19)
            mantissa = mantissa * 10 + std::uint64_t(digit - '0');
    };
    for (; i < end && isDigit(text[i]); ++i, ++digits) {
        if (seenNonZero)
            leadingPower = std::min(leadingPower + 1, kFar);
        seenNonZero = seenNonZero || text[i] != '0';
        accumulate(text[i]);
    }
    if (i < end && text[i] == ',') {
        for (++i; i < end && isDigit(text[i]); ++i, ++digits, ++fractionDigits) {
            if (!seenNonZero)
                leadingPower = std::max(leadingPower - 1, -kFar);
            seenNonZero = seenNonZero || text[i] != '0';
            accumulate(text[i]);
        }
    }
    if (digits == 0)
        throw refuse();
    std::int64_t exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        std::size_t exponentDigits = 0;
        for (; i < end && isDigit(text[i]); ++i, ++exponentDigits) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kFar);
        }
        if (exponentDigits == 0)
            throw refuse();
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        throw refuse();

    // Few digits and a small power of ten: both are exact long doubles, and
    // one division or multiplication rounds their quotient or product
    // correctly, as from_chars would, many times faster.
    constexpr auto kExactMantissa = std::uint64_t(1)
        << std::min(63, std::numeric_limits<long double>::digits);
    if (significantDigits <= 19 && mantissa < kExactMantissa) {
        const std::int64_t power = exponent - std::int64_t(fractionDigits);
        if (power >= -kExactPowers && power <= kExactPowers) {
            const auto exact = static_cast<long double>(mantissa);
            const long double value = power < 0 ? exact / kPowersOfTen[std::size_t(-power)]
                                                : exact * kPowersOfTen[std::size_t(power)];
            return negative ? -value : value;
        }
    }

    std::string plain(text.substr(unsignedStart, end - unsignedStart));
    if (const auto comma = plain.find(','); comma != std::string::npos)
        plain[comma] = '.';
    long double value = 0.0L;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small for long double reads as 0; too large is refused. Out of
        // range, the value's power of ten is thousands away from 0 either way.
        if (leadingPower + exponent < 0)
            return negative ? -0.0L : 0.0L;
        throw refuse();
    }
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        throw refuse();
    return negative ? -value : value;
}

std::string firstPointToComma(std::string_view text)
{
    std::string result(text);
    if (const auto point = result.find('.'); point != std::string::npos)
        result[point] = ',';
    return result;
}

DecimalReading readDecimal(std::string_view text)
{
    long double value = 0;
    try {
        value = textToReal(firstPointToComma(text));
    } catch (const Error &) {
        return {};
    }
    const auto asDouble = static_cast<double>(value);
    if (!std::isfinite(asDouble))
        return {DecimalReading::Kind::OutOfRange, std::nullopt};
    return {DecimalReading::Kind::Number, asDouble};
}

void appendShortest(std::string &out, double value)
{
    char buffer[32]; // the longest double, "-2.2250738585072014e-308", needs 24
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string shortestText(double value)
{
    std::string text;
    appendShortest(text, value);
    return text;
}

std::string shortestWithComma(double value)
{
    return withDecimalComma(QString::fromStdString(shortestText(value))).toStdString();
}

std::string messageNumber(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == 0)
        return "0";
    // The decimals that leave four significant digits, none for 1000 and
    // more; to_chars rounds the last one.
    const int magnitude = int(std::floor(std::log10(std::abs(value))));
    const int decimals = std::clamp(3 - magnitude, 0, 340);
    std::string text(400, '\0');
    const auto result
        = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(std::size_t(result.ptr - text.data()));
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        else
            text[point] = ',';
    }
    if (text == "-0")
        text = "0";
    return text;
}

QString withDecimalComma(QString text)
{
    if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0)
        text[point] = QLatin1Char(',');
    return text;
}

} // namespace platform
