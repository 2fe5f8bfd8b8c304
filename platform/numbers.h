#pragma once
// Text to number, with the program's own grammar. Texts are UTF-8; a refused
// text raises platform::Error quoting the text exactly as given.
//
// The decimal separator is always the comma, whatever the machine's locale:
// the program is made for Spanish-speaking systems, and the Calculate command
// turns the first full stop of an entry into a comma before converting, so
// that "0.51" and "0,51" both read as 0.51 on every machine.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Leading blanks, an optional "+" or "-", then decimal digits, or "$" and
// hexadecimal digits (a 32-bit pattern: "$FFFFFFFF" is -1), and nothing
// after them. The value must fit in a signed 32-bit integer.
// "2" and "  -7" are read; "2 ", "2,5", "2.5", "" and "-" are refused with
// "'<text>' is not a valid integer value".
std::int32_t textToInt(std::string_view text);

// Leading and trailing blanks, an optional sign, digits with at most one
// decimal comma (at least one digit in all), and an optional exponent: "E" or
// "e", an optional sign, digits. Refused: "'<text>' is not a valid floating
// point value". A magnitude too small for long double reads as 0.
long double textToReal(std::string_view text);

// The first "." of the text becomes ","; the rest stays as it is.
// "1.2.3" gives "1,2.3".
std::string firstPointToComma(std::string_view text);

// A decimal number with either mark, as the results table's cells (a point
// where a calculation wrote them, a comma where a click left them) and the
// comparison's tolerance are read: the first "." taken as ",", then
// textToReal's grammar, the value as a double. "0.25" and "0,25" give 0.25;
// "1.2.3" and "" are refused (kind NotANumber, no value); a value beyond a
// double, "1E400", has no value either (kind OutOfRange). Never raises.
struct DecimalReading
{
    enum class Kind { Number, NotANumber, OutOfRange };
    Kind kind = Kind::NotANumber;
    std::optional<double> value; // only for Kind::Number
};
DecimalReading readDecimal(std::string_view text);

// Number to text: the shortest form, with a decimal point, that reads back
// as the same double (std::to_chars without a precision): 0.35, 1e-07,
// 12345.678. Infinities are "inf" and "-inf", a NaN "nan", minus zero "-0";
// callers that show none of these decide what to write instead.
std::string shortestText(double value);
void appendShortest(std::string &out, double value);

// shortestText with a decimal comma, as the windows show a number outside
// the results table (see the decimal-mark rule in docs/): "0,35", "12,5",
// "1e-07", "-0".
std::string shortestWithComma(double value);

// A measured number as a message quotes it: at most four significant digits
// (whole numbers of 10,000 and more as they are), the decimal comma, no
// exponent, no trailing zeros: -6.387772737070918e-05 gives "-0,00006388",
// 392.5 gives "392,5", 0.123456 gives "0,1235", 1e-12 gives "0,000000000001".
// Infinities are "inf" and "-inf", a NaN "nan".
std::string messageNumber(double value);

// A number's text written with a decimal point ("51.45", "-0.5"), as a
// window shows it: with a decimal comma ("51,45"). Only the first "." is a
// decimal mark; a text without one comes back as it was.
QString withDecimalComma(QString text);

} // namespace platform
