#include "colour/formatocelda.h"

// How a value reaches its cut (the digits the cell keeps), fastest first:
//
//  1. cutDouble: the value is a double (or a long double equal to one), the
//     cell keeps 1 to 12 significant digits of it, and 10^-decimales <= |v|
//     < 10^(precision+1) -- every result the table shows. The value is
//     scaled straight to those digits plus the one the rounding looks at, in
//     128-bit integers. Left to route 2 when the scaled value does not fit
//     (a full 53-bit mantissa fits up to 10^22), or when the digits dropped
//     are so close to a run of nines that rounding to 18 digits first could
//     carry into the kept ones.
//  2. digitsOfDouble: the same scaling, to the 18 digits the cut is defined
//     on, rounded half to even; any double from 10^-5 to 10^18, and smaller
//     ones (down to 10^-21) when their mantissa is short enough. Exact.
//  3. digitsOfLongDouble: the standard library's exact conversion, for
//     everything else (long doubles between doubles, tiny and huge values,
//     machines without 128-bit integers). Slow, and rare.
//
// Routes 1 and 2 share one decomposition of the double (decompose) and one
// scaling (scaleTo); 2 and 3 end in the same cut of 18 digits (cutDigits).
// Route 1 and the fixed form are inlined into formatoCeldaEn, and into
// celdasResultadoEn once per column with its format as a constant (the
// eight cells of a zintra-calc line take no other path); routes 2 and 3
// and the exponent form stay out of line ([[gnu::noinline]]): they are rare,
// and inlined they make every call save more registers.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace colour {

namespace {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 u128;
constexpr bool kFastDigits = true;
#else
using u128 = std::uint64_t; // no 128-bit integers: every value takes the exact library path
constexpr bool kFastDigits = false;
#endif

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

constexpr u128 pow10Wide(int n)
{
    u128 result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

constexpr int kWideDigits = sizeof(u128) > 8 ? 39 : 20;
constexpr std::array<u128, kWideDigits> kPow10Wide = [] {
    std::array<u128, kWideDigits> table {};
    for (int i = 0; i < kWideDigits; ++i)
        table[std::size_t(i)] = pow10Wide(i);
    return table;
}();

int bitWidth(u128 n)
{
    int width = 0;
    if constexpr (sizeof(u128) > 8) {
        const auto high = static_cast<std::uint64_t>(n >> 32 >> 32);
        if (high != 0)
            return 64 + std::bit_width(high);
    }
    width += std::bit_width(static_cast<std::uint64_t>(n));
    return width;
}

constexpr int kBits = int(sizeof(u128)) * 8;

// A positive finite double as m * 2^e, m odd, and a first guess of
// floor(log10) that is right or one too small.
struct Binary
{
    std::uint64_t m;
    int e;
    int exponentGuess;
};

[[gnu::always_inline]] inline Binary decompose(double magnitude)
{
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = int((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;
    const int binaryExponent = e + std::bit_width(m) - 1;
    return {m, e, (binaryExponent * 1233) >> 12};
}

// m * 2^e * 10^scale as product / 2^shift: the whole part is product >> shift
// and the `shift` bits below it are the part cut off (shift 0: nothing cut
// off); `fits` is false when it does not fit in 128 bits. The callers look at
// a few bits of the part cut off, so it is not masked out as a 128-bit number
// here. Returned by value: no copies.
struct Scaled
{
    u128 product = 0;
    int shift = 0;
    bool fits = false;

    u128 whole() const { return product >> shift; }
    // The first `count` bits cut off, 1 <= count <= min(shift, 63).
    std::uint64_t firstBitsCutOff(int count) const
    {
        return static_cast<std::uint64_t>(product >> (shift - count)) & ((std::uint64_t(1) << count) - 1);
    }
};

// Inlined into each caller, which then computes only what it reads: route 1
// takes this on every call.
[[gnu::always_inline]] inline Scaled scaleTo(const Binary &b, int scale)
{
    Scaled out;
    if (scale < 0 || scale >= kWideDigits)
        return out;
    const u128 power = kPow10Wide[std::size_t(scale)];
    if (std::bit_width(b.m) + bitWidth(power) > kBits)
        return out;
    const u128 n = u128(b.m) * power;
    if (b.e >= 0) {
        if (bitWidth(n) + b.e > kBits - 1)
            return out;
        out.product = n << b.e;
        out.fits = true;
        return out;
    }
    if (-b.e > kBits - 1)
        return out;
    out.product = n;
    out.shift = -b.e;
    out.fits = true;
    return out;
}

// The magnitude written with 18 significant digits: digits * 10^(exponent - 17)
// with 10^17 <= digits < 10^18.
struct Digits18
{
    std::uint64_t digits;
    int exponent;
};

// Route 2: exact when the value scaled to 18 digits fits in 128 bits.
[[gnu::noinline]] bool digitsOfDouble(const Binary &b, Digits18 &out)
{
    for (int exponent = b.exponentGuess; exponent <= b.exponentGuess + 1; ++exponent) {
        const Scaled s = scaleTo(b, 17 - exponent);
        if (!s.fits)
            continue; // the larger exponent scales less and may still fit
        u128 n = s.whole();
        if (s.shift > 0 && s.firstBitsCutOff(1) == 1) { // at least half: up, or to even
            const bool aboveHalf = (s.product & ((u128(1) << (s.shift - 1)) - 1)) != 0;
            if (aboveHalf || (n & 1))
                ++n;
        }
        if (n < kPow10[18] && n >= kPow10[17]) {
            out = {static_cast<std::uint64_t>(n), exponent};
            return true;
        }
    }
    return false;
}

// Any finite non-zero magnitude, through the standard library's exact
// conversion (locale-free). Slower; used outside the fast range.
[[gnu::noinline]] Digits18 digitsOfLongDouble(long double magnitude)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
    Digits18 out {0, 0};
    const char *p = text;
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            out.digits = out.digits * 10 + std::uint64_t(*p - '0');
    }
    if (p != result.ptr) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        int exponent = 0;
        std::from_chars(p, result.ptr, exponent);
        out.exponent = negative ? -exponent : exponent;
    }
    return out;
}

// The value cut to `keep` significant digits: kept * 10^(exponent + 1 - keep),
// where 10^exponent <= |value| < 10^(exponent + 1) in its 18-digit form.
// keep < 0: the value lies below a tenth of the last place and is plain zero.
struct Cut
{
    std::uint64_t kept;
    int keep;
    int exponent;
};

int keepFor(int exponent, int precision, int decimales)
{
    return std::min(precision, exponent + 1 + decimales);
}

// Half up at the cut of the 18-digit string: the first digit dropped decides.
[[gnu::noinline]] Cut cutDigits(const Digits18 &d, int precision, int decimales)
{
    const int keep = keepFor(d.exponent, precision, decimales);
    if (keep < 0)
        return {0, -1, d.exponent};
    if (keep == 18)
        return {d.digits, keep, d.exponent};
    const std::uint64_t withNext = d.digits / kPow10[17 - keep];
    return {withNext / 10 + (withNext % 10 >= 5 ? 1 : 0), keep, d.exponent};
}

// The cut straight from the double, without writing 18 digits first: the
// value scaled to keep + 1 integer digits, whose last digit is the one the
// cut looks at. That gives the same cut unless rounding to 18 digits would
// carry into those digits, which needs all the digits after them to be
// nines; such values, and every case outside the usual ranges, are left to
// the exact path (false).
[[gnu::always_inline]] inline bool cutDouble(const Binary &b, int precision, int decimales, Cut &cut)
{
    // At most 2^-t from the next whole number, t per keep, the scaled
    // value may carry when rounded to 18 digits: 2^-t >= 5 * 10^-(18 - keep).
    static constexpr int kCarryBits[13] = {0, 54, 50, 47, 44, 40, 37, 34, 30, 27, 24, 20, 17};
    for (int exponent = b.exponentGuess; exponent <= b.exponentGuess + 1; ++exponent) {
        const int keep = keepFor(exponent, precision, decimales);
        if (keep <= 0 || keep > 12)
            return false;
        const Scaled s = scaleTo(b, keep - exponent);
        if (!s.fits)
            return false;
        const int t = kCarryBits[keep];
        if (s.shift >= t && s.firstBitsCutOff(t) == (std::uint64_t(1) << t) - 1)
            return false;
        const u128 whole = s.whole();
        if (whole >= kPow10Wide[std::size_t(keep) + 1])
            continue; // the exponent was one too small
        const auto withNext = static_cast<std::uint64_t>(whole);
        cut = {withNext / 10 + (withNext % 10 >= 5 ? 1 : 0), keep, exponent};
        return true;
    }
    return false;
}

// Digits of n, most significant first; returns their count (n = 0: "0").
int writeDigits(char *out, std::uint64_t n)
{
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

char *writeText(char *out, const char *text)
{
    while (*text)
        *out++ = *text++;
    return out;
}

// Fixed form, written from its last character back: each digit of kept goes
// straight to its place as n % 10 gives it, with no digit buffer to reverse
// and copy (the text of every usual cell takes this path).
[[gnu::always_inline]] inline char *writeFixed(char *out, const Cut &cut, int integerDigits, int decimales)
{
    // The last `fraction` digits of kept follow the point (0 <= fraction <= decimales).
    const int fraction = cut.keep - (cut.exponent + 1);
    const int integerLength = std::max(integerDigits, 1); // "0" below 1
    char *const end = out + integerLength + (decimales > 0 ? 1 + decimales : 0);
    char *p = end;
    for (int zeros = decimales - fraction; zeros > 0; --zeros)
        *--p = '0';
    std::uint64_t n = cut.kept;
    for (int i = 0; i < fraction; ++i) { // then zeros, once kept runs out (0.005)
        *--p = char('0' + n % 10);
        n /= 10;
    }
    if (decimales > 0)
        *--p = '.';
    while (p != out) { // kept has exactly integerLength digits left, or is 0 for "0"
        *--p = char('0' + n % 10);
        n /= 10;
    }
    return end;
}

// Exponent form: the first digit, the others without trailing zeros. Only
// values too large for their column come here.
[[gnu::noinline]] char *writeExponentForm(char *out, std::uint64_t kept, int exponent)
{
    char digits[20];
    const int length = writeDigits(digits, kept);
    int last = length;
    while (last > 1 && digits[last - 1] == '0')
        --last;
    *out++ = digits[0];
    if (last > 1) {
        *out++ = '.';
        for (int i = 1; i < last; ++i)
            *out++ = digits[i];
    }
    *out++ = 'E';
    return std::to_chars(out, out + 8, exponent).ptr;
}

[[gnu::always_inline]] inline char *writeCut(char *out, bool negative, Cut cut, int precision, int decimales)
{
    // From a tenth of the last place on, a negative value keeps its sign even
    // where it shows as zero (-0.004 is "-0.00"); below it, it is plain zero.
    if (cut.keep < 0) {
        cut = {0, 0, -decimales - 1};
    } else if (negative) {
        *out++ = '-';
    }
    const bool carried = cut.kept == kPow10[cut.keep];
    const int integerDigits = cut.exponent + 1 + (carried ? 1 : 0);
    if (integerDigits <= precision)
        return writeFixed(out, cut, integerDigits, decimales);
    return writeExponentForm(out, cut.kept, integerDigits - 1);
}

// A finite double, precision and decimales already in range. Inlined where
// the formats are constants (the eight result cells), so that each column
// gets its own copy of routes 1 and the fixed form.
[[gnu::always_inline]] inline char *writeFiniteDouble(char *out, double valor, int precision, int decimales)
{
    Cut cut {0, -1, 0};
    if (valor != 0) {
        const double magnitude = std::fabs(valor);
        bool done = false;
        if constexpr (kFastDigits && std::numeric_limits<double>::is_iec559) {
            const Binary binary = decompose(magnitude);
            Digits18 digits;
            if (cutDouble(binary, precision, decimales, cut)) // route 1
                done = true;
            else if (digitsOfDouble(binary, digits)) { // route 2
                cut = cutDigits(digits, precision, decimales);
                done = true;
            }
        }
        if (!done) // route 3
            cut = cutDigits(digitsOfLongDouble(magnitude), precision, decimales);
    }
    return writeCut(out, valor < 0, cut, precision, decimales);
}

[[gnu::noinline]] char *writeNonFinite(char *out, long double valor)
{
    return writeText(out, std::isnan(valor) ? "NAN" : valor < 0 ? "-INF" : "INF");
}

// The eight cells, each with its column's format as a constant.
template<std::size_t... I>
[[gnu::always_inline]] inline char *writeResultCells(char *out, const std::array<double, 8> &values,
                                                     char separator, std::index_sequence<I...>)
{
    const auto cell = [&](std::size_t i, int precision, int decimales) {
        if (i > 0)
            *out++ = separator;
        out = std::isfinite(values[i]) ? writeFiniteDouble(out, values[i], precision, decimales)
                                       : writeNonFinite(out, values[i]);
    };
    (cell(I, kResultColumns[I].precision, kResultColumns[I].decimales), ...);
    return out;
}

// Powers of ten from 10^-20 to 10^20 as doubles (within 2^-53 of them).
constexpr int kPowerOffset = 20;
constexpr std::array<double, 41> kPow10Double = [] {
    std::array<double, 41> table {};
    for (int i = 0; i <= 40; ++i) {
        long double power = 1;
        for (int k = 0; k < (i > kPowerOffset ? i - kPowerOffset : kPowerOffset - i); ++k)
            power = i > kPowerOffset ? power * 10 : power / 10;
        table[std::size_t(i)] = static_cast<double>(power);
    }
    return table;
}();

// The cell of any value within `bound` of `valor`, when they all have the
// same one. Every value of one sign whose 18-digit form has the same decimal
// exponent and the same cut has the same text; those with the cut
// (kept, keep, exponent) lie in
//   [max(10^exponent, (kept - 1/2) 10^q), min(10^(exponent+1), (kept + 1/2) 10^q))
// with q = exponent + 1 - keep the place of the last digit kept, and keep
// as keepFor gives it (0 included: kept is then 0 or 1). The cut is found
// here in double arithmetic, and need not even be right: what decides is
// that the whole of valor +- bound lies in its range. The ends are computed
// in double (within 2^-52 of their value) and the 18-digit form lies within
// 10^-17 of the value, so the range is narrowed by 2^-46 of itself at each
// end. Values below a tenth of the last decimal (10^-(decimales+1)) all
// show as a zero without sign. False, with nothing written, for a bound that
// reaches past a rounding boundary or to 0, a non-finite bound, and the
// exponent form.
[[gnu::always_inline]] inline bool writeBoundedCell(char *&out, double valor, double bound, int precision,
                                                    int decimales)
{
    static_assert(std::numeric_limits<double>::is_iec559);
    const double magnitude = std::fabs(valor);
    const double lowest = magnitude - bound;
    const double highest = magnitude + bound;
    if (!(highest < 1e15)) // a NaN too
        return false;
    if (highest < kPow10Double[std::size_t(kPowerOffset - decimales - 1)] * (1 - 0x1p-46)) {
        out = writeFixed(out, Cut {0, 0, -decimales - 1}, -decimales, decimales);
        return true;
    }
    if (!(lowest > 1e-19))
        return false;
    // floor(log10(magnitude)), or one less where the table's powers are
    // not exact; the range check below refuses a wrong one.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    int exponent = ((int((bits >> 52) & 0x7FF) - 1023) * 1233) >> 12;
    if (magnitude >= kPow10Double[std::size_t(exponent + 1 + kPowerOffset)])
        ++exponent;
    const int keep = keepFor(exponent, precision, decimales);
    const int last = exponent + 1 - keep;
    if (keep < 0 || keep > 15 || last < -kPowerOffset)
        return false;
    const double place = kPow10Double[std::size_t(last + kPowerOffset)];
    const double kept = std::floor(magnitude / place + 0.5);
    const double from = std::max(kPow10Double[std::size_t(exponent + kPowerOffset)], (kept - 0.5) * place);
    const double to = std::min(kPow10Double[std::size_t(exponent + 1 + kPowerOffset)], (kept + 0.5) * place);
    if (!(lowest > from * (1 + 0x1p-46) && highest < to * (1 - 0x1p-46)))
        return false;
    const Cut cut {static_cast<std::uint64_t>(kept), keep, exponent};
    const int integerDigits = exponent + 1 + (cut.kept == kPow10[keep] ? 1 : 0);
    if (integerDigits > precision)
        return false;
    if (valor < 0)
        *out++ = '-';
    out = writeFixed(out, cut, integerDigits, decimales);
    return true;
}

template<std::size_t... I>
[[gnu::always_inline]] inline bool writeBoundedCells(char *&out, const std::array<double, 8> &values,
                                                     const std::array<double, 8> &bounds, char separator,
                                                     std::index_sequence<I...>)
{
    const auto cell = [&](std::size_t i, int precision, int decimales) {
        if (i > 0)
            *out++ = separator;
        return writeBoundedCell(out, values[i], bounds[i], precision, decimales);
    };
    return (cell(I, kResultColumns[I].precision, kResultColumns[I].decimales) && ...);
}

} // namespace

std::size_t formatoCeldaEn(char *buffer, long double valor, int precision, int decimales)
{
    precision = std::clamp(precision, 1, 18);
    decimales = std::clamp(decimales, 0, 18);
    if (!std::isfinite(valor)) // one test on the way of every finite value
        return std::size_t(writeNonFinite(buffer, valor) - buffer);
    // A long double that is a double (every computed result) takes the
    // double's routes; one between two doubles goes to the library's.
    const auto asDouble = static_cast<double>(valor);
    if (static_cast<long double>(asDouble) == valor)
        return std::size_t(writeFiniteDouble(buffer, asDouble, precision, decimales) - buffer);
    const Cut cut = cutDigits(digitsOfLongDouble(std::fabs(valor)), precision, decimales);
    return std::size_t(writeCut(buffer, valor < 0, cut, precision, decimales) - buffer);
}

std::string FormatoCelda(long double valor, int precision, int decimales)
{
    char buffer[kCellTextCapacity];
    return std::string(buffer, formatoCeldaEn(buffer, valor, precision, decimales));
}

std::string FormatoCelda(double valor, int precision, int decimales)
{
    return FormatoCelda(static_cast<long double>(valor), precision, decimales);
}

std::size_t celdasResultadoEn(char *buffer, const Coordenadas &coordenadas, char separator)
{
    return std::size_t(
        writeResultCells(buffer, enOrdenDeColumnas(coordenadas), separator, std::make_index_sequence<8>())
        - buffer);
}

std::size_t celdasResultadoAcotadasEn(char *buffer, const std::array<double, 8> &valores,
                                      const std::array<double, 8> &cotas, char separator)
{
    char *out = buffer;
    if (!writeBoundedCells(out, valores, cotas, separator, std::make_index_sequence<8>()))
        return 0;
    return std::size_t(out - buffer);
}

void appendCeldasResultado(std::string &out, const Coordenadas &coordenadas, char separator)
{
    char buffer[kResultCellsCapacity];
    out.append(buffer, celdasResultadoEn(buffer, coordenadas, separator));
}

std::array<std::string, 8> celdasResultado(const Coordenadas &coordenadas)
{
    // A cell never holds a tab: the joined text splits back at its tabs.
    char buffer[kResultCellsCapacity];
    const std::string_view text(buffer, celdasResultadoEn(buffer, coordenadas, '\t'));
    std::array<std::string, 8> cells;
    std::size_t start = 0;
    for (std::string &cell : cells) {
        const std::size_t end = std::min(text.find('\t', start), text.size());
        cell.assign(text.substr(start, end - start));
        start = end + 1;
    }
    return cells;
}

} // namespace colour
